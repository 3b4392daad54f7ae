import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The left column of a chat window: the Matter menu and the chat buttons, the window's Matter
// as two lists (its chats, its files), and the footer. It keeps no state: every action goes
// through the window's controller or AppState.
Rectangle {
    id: sidebar

    required property MainWindowController controller
    signal pickFilesRequested()
    signal pickFolderRequested()
    signal exportRequested(string sessionId)
    signal promptSettingsRequested()

    color: Theme.textBackground

    SidebarMatterFilter {
        id: chatsInMatter
        source: AppState.chatSessions
        matterId: sidebar.controller.activeMatterId
    }
    SidebarLibraryFilter {
        id: documentsInMatter
        source: AppState.documents
        matterId: sidebar.controller.activeMatterId
        chatDocumentIds: sidebar.controller.activeDocumentIds
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SidebarHeader {
            Layout.fillWidth: true
            controller: sidebar.controller
            onAddDocumentRequested: sidebar.pickFilesRequested()
            onDeleteMatterRequested: {
                if (!sidebar.controller.canDeleteActiveMatter) {
                    return
                }
                deleteMatterConfirm.message = "\u201c" + sidebar.controller.activeMatterName
                    + "\u201d and all of its chats and files will be removed from this computer. This cannot be undone."
                deleteMatterConfirm.open()
            }
        }
        Divider { Layout.fillWidth: true }

        // One list: the chats and the section headers are its header, the Matter's files its
        // rows. Only the rows in sight exist, so a library of thousands of files costs what a
        // screenful costs. Not inside a ScrollView: there the list is laid out once at an
        // unbounded height before it is sized, which makes every row of the library.
        ListView {
            id: documentRows
            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            ScrollBar.vertical: ScrollBar {}
            model: documentsInMatter
            // Rows are made a little before they scroll into sight.
            cacheBuffer: 400
            boundsBehavior: Flickable.StopAtBounds
            // Tab reaches the chats (in the header) first and this list after them; as a Tab
            // stop of its own the list would come before its header.
            activeFocusOnTab: false
            KeyNavigation.backtab: headerItem ? headerItem.chatList : null
            KeyNavigation.tab: sidebarFooter.firstControl
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: "Matter Files"
            // The keyboard path through the rows: arrows move, Return shows, Space attaches,
            // the Menu key or Shift+F10 opens the row's menu.
            Keys.onReturnPressed: if (currentItem) currentItem.showInPane()
            Keys.onEnterPressed: if (currentItem) currentItem.showInPane()
            Keys.onSpacePressed: if (currentItem) currentItem.toggleInChat()
            Keys.onMenuPressed: if (currentItem) currentItem.openMenu(false)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                    if (currentItem)
                        currentItem.openMenu(false)
                    event.accepted = true
                }
            }

            header: ColumnLayout {
                width: documentRows.width
                spacing: 0
                property alias chatList: chatRows

                SidebarSectionHeader {
                    objectName: "chatsHeader"
                    Layout.leftMargin: 8
                    text: "Chats (" + chatsInMatter.count + ")"
                }
                // Rows sit in a plain Column: a layout that still lists a row its Repeater
                // has just destroyed can crash when it is resized in the same frame. The column
                // is the list's one Tab stop: arrows move among the chats, Return or Space
                // shows one, the Menu key or Shift+F10 opens its menu.
                Column {
                    id: chatRows
                    objectName: "chatList"
                    Layout.fillWidth: true
                    activeFocusOnTab: true
                    // The library list is next. It holds this column in its focus scope, so
                    // the column gives its focus up before the list takes it.
                    Keys.onTabPressed: {
                        chatRows.focus = false
                        documentRows.forceActiveFocus(Qt.TabFocusReason)
                    }
                    Accessible.role: Accessible.List
                    Accessible.name: "Chats"
                    // The row the keyboard is on; it starts on the window's chat.
                    property int currentIndex: -1
                    readonly property Item currentRow:
                        currentIndex >= 0 && currentIndex < chatRepeater.count
                        ? chatRepeater.itemAt(currentIndex) : null

                    function move(step) {
                        if (chatRepeater.count === 0)
                            return
                        currentIndex = Math.max(0, Math.min(chatRepeater.count - 1,
                                                            currentIndex + step))
                    }
                    onActiveFocusChanged: {
                        if (!activeFocus || currentRow)
                            return
                        currentIndex = 0
                        for (let index = 0; index < chatRepeater.count; ++index) {
                            if (chatRepeater.itemAt(index).isActive)
                                currentIndex = index
                        }
                    }
                    Keys.onUpPressed: move(-1)
                    Keys.onDownPressed: move(1)
                    Keys.onReturnPressed: if (currentRow) currentRow.showHere()
                    Keys.onEnterPressed: if (currentRow) currentRow.showHere()
                    Keys.onSpacePressed: if (currentRow) currentRow.showHere()
                    Keys.onMenuPressed: if (currentRow) currentRow.openMenu(false)
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                            if (currentRow)
                                currentRow.openMenu(false)
                            event.accepted = true
                        }
                    }

                    Repeater {
                        id: chatRepeater
                        model: chatsInMatter
                        delegate: ChatListRow {
                            required property var model
                            required property int index
                            objectName: "chatRow"
                            x: 8
                            width: chatRows.width - 16
                            controller: sidebar.controller
                            sessionId: model.id
                            title: model.title
                            documentIds: model.documentIds
                            isCurrent: chatRows.activeFocus && index === chatRows.currentIndex
                            onExportRequested: id => sidebar.exportRequested(id)
                        }
                    }
                }

                SidebarSectionHeader {
                    objectName: "libraryHeader"
                    Layout.leftMargin: 8
                    Layout.topMargin: 6
                    text: "Matter Files (" + documentsInMatter.count + ")"
                }
                PlainLabel {
                    objectName: "emptyLibraryLine"
                    visible: documentsInMatter.count === 0
                    Layout.leftMargin: 12
                    topPadding: 6
                    bottomPadding: 6
                    text: "No files in this Matter yet"
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondaryText
                }
            }
            delegate: LibraryListRow {
                required property var model
                required property int index
                objectName: "documentRow"
                x: 8
                width: documentRows.width - 16
                controller: sidebar.controller
                documentId: model.id
                title: model.title
                fileType: model.fileType
                symbolName: model.symbolName
                totalPagesOrSections: model.totalPagesOrSections
                isInChat: model.isInChat
                // The list's own focus only: the chats in its header hold it too, and one
                // row marked in each list would leave the keyboard's place unclear.
                isCurrent: ListView.isCurrentItem && documentRows.activeFocus
                           && !(documentRows.headerItem && documentRows.headerItem.chatList.activeFocus)
                           && !(documentRows.headerItem && documentRows.headerItem.activeFocus)
                onDeleteRequested: (id, title) => {
                    deleteDocumentConfirm.documentId = id
                    deleteDocumentConfirm.message = "\u201c" + title
                        + "\u201d will be removed from the library and from every chat it is attached to. This cannot be undone."
                    deleteDocumentConfirm.open()
                }
            }
            footer: Item { implicitHeight: 8 }
        }

        Divider { Layout.fillWidth: true }
        SidebarFooter {
            id: sidebarFooter
            objectName: "sidebarFooter"
            Layout.fillWidth: true
            onPickFilesRequested: sidebar.pickFilesRequested()
            onPickFolderRequested: sidebar.pickFolderRequested()
            onPromptSettingsRequested: sidebar.promptSettingsRequested()
        }
    }

    SidebarConfirmDialog {
        id: deleteMatterConfirm
        objectName: "deleteMatterConfirm"
        title: "Delete Matter?"
        onConfirmed: sidebar.controller.deleteActiveMatter()
    }
    SidebarConfirmDialog {
        id: deleteDocumentConfirm
        objectName: "deleteDocumentConfirm"
        property string documentId
        title: "Delete from Library?"
        onConfirmed: sidebar.controller.deleteLibraryDocument(documentId)
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// One document of the "Matter Files" section: type icon, title and size line; a click shows
// it in the pane, the circle attaches it to (or detaches it from) this window's chat.
Item {
    id: row

    required property MainWindowController controller
    required property string documentId
    required property string title
    required property string fileType
    required property string symbolName
    required property var totalPagesOrSections
    // Whether the window's chat reads the document: the list's role, one lookup per row.
    required property bool isInChat
    // The row the keyboard is on in the list.
    property bool isCurrent: false
    signal deleteRequested(string documentId, string title)
    // The context menu, made at its first opening.
    property Menu documentMenu: null

    readonly property bool isSelected: controller.viewState.activeViewerDocument.id === documentId

    function showInPane() { controller.selectLibraryDocument(documentId) }
    function toggleInChat() { controller.toggleDocumentInChat(documentId) }
    // At the pointer for a right click, under the row's title for the keyboard.
    function openMenu(atPointer) {
        // Made at its first opening, not with every row the list scrolls into view.
        if (!documentMenu)
            documentMenu = documentMenuComponent.createObject(row)
        if (atPointer)
            documentMenu.popup()
        else
            documentMenu.popup(row, 24, row.height)
    }

    // The list is the Tab stop; the row is one of its items to the screen reader.
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.selected: isSelected

    implicitHeight: content.implicitHeight + 4

    Rectangle {
        anchors.fill: parent
        visible: row.isCurrent
        color: "transparent"
        radius: 4
        border.width: 1
        border.color: Theme.accent
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        spacing: 8

        Icon {
            name: row.symbolName
            size: 15
            color: row.isSelected ? Theme.accent : Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel {
                objectName: "documentTitle"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: row.isSelected ? Font.DemiBold : Font.Medium
            }
            PlainLabel {
                objectName: "documentSubtitle"
                Layout.fillWidth: true
                text: SidebarText.documentSubtitle(row.fileType, row.totalPagesOrSections)
                elide: Text.ElideRight
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
            }
        }
        IconButton {
            objectName: "documentChatToggle"
            iconName: row.isInChat ? "checkmark.circle.fill" : "plus.circle"
            iconColor: row.isInChat ? Theme.accent : Theme.secondaryText
            iconSize: 14
            // Space on the row is the keyboard's way to it.
            focusPolicy: Qt.NoFocus
            text: row.isInChat ? "Remove from current chat context" : "Add to current chat context"
            onClicked: row.toggleInChat()
        }
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.showInPane()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.openMenu(true)
    }

    Component {
        id: documentMenuComponent
        Menu {
            objectName: "documentContextMenu"
            MenuItem {
                text: "Preview Document"
                onTriggered: row.showInPane()
            }
            MenuItem {
                text: row.isInChat ? "Remove from Current Chat" : "Include in Current Chat"
                onTriggered: row.toggleInChat()
            }
            MenuSeparator {}
            DestructiveMenuItem {
                objectName: "deleteDocumentItem"
                text: "Delete from Library"
                onTriggered: row.deleteRequested(row.documentId, row.title)
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// One chat of the "Chats" section: icon, title, document count and the generating spinner;
// a click (or Return or Space on the row the keyboard is on) shows it here, the arrow (or the
// context menu) opens it in a window of its own.
ListRow {
    id: row

    required property MainWindowController controller
    required property string sessionId
    required title
    required property var documentIds
    // The row the keyboard is on in the list.
    property bool isCurrent: false
    signal exportRequested(string sessionId)
    // The context menu, made at its first opening.
    property Menu chatMenu: null

    readonly property bool isActive: sessionId === controller.activeSessionId
    readonly property bool isGenerating: AppState.generatingSessionIds.indexOf(sessionId) >= 0

    function showHere() { controller.switchToSession(sessionId) }
    // At the pointer for a right click, under the row's title for the keyboard.
    function openMenu(atPointer) {
        // Made at its first opening: a menu per row made with the row cost every list
        // refill (a start, a switch of Matter) more than the row itself.
        if (!chatMenu)
            chatMenu = chatMenuComponent.createObject(row)
        chatMenu.exportable = controller.canExportSession(sessionId)
        chatMenu.focusBefore = row.Window.activeFocusItem
        if (atPointer)
            chatMenu.popup()
        else
            chatMenu.popup(row, 24, row.height)
    }

    Accessible.selected: isActive
    leftPadding: 4
    rightPadding: 4
    topPadding: 3
    bottomPadding: 3
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    onClicked: showHere()
    onMenuRequested: openMenu(true)

    background: Rectangle {
        radius: 6
        color: row.isActive ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                            : "transparent"
        border.width: row.isCurrent ? 1 : 0
        border.color: Theme.accent
    }

    contentItem: RowLayout {
        spacing: 8

        Icon {
            name: row.isActive ? "bubble.left.and.bubble.right.fill" : "bubble.left.and.bubble.right"
            size: 15
            color: row.isActive ? Theme.accent : Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel {
                objectName: "chatTitle"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: row.isActive ? Font.DemiBold : Font.Normal
            }
            RowLayout {
                spacing: 4
                PlainLabel {
                    objectName: "chatDocumentCount"
                    text: SidebarText.documentCount(row.documentIds.length)
                    font.pixelSize: Theme.caption2Size
                    color: Theme.secondaryText
                }
                LowRateBusyIndicator {
                    objectName: "chatGenerating"
                    visible: row.isGenerating
                    running: visible
                    implicitWidth: 12
                    implicitHeight: 12
                    padding: 0
                }
            }
        }
        IconButton {
            objectName: "openChatInWindowButton"
            iconName: "arrow.up.forward.square"
            text: "Open this chat in a new window"
            focusPolicy: Qt.NoFocus
            onClicked: row.controller.openSessionInNewWindow(row.sessionId)
        }
    }

    Component {
        id: chatMenuComponent
        Menu {
            id: chatMenu
            objectName: "chatContextMenu"
            property bool exportable: false
            // Where the keys were when the menu opened.
            property Item focusBefore: null
            MenuItem {
                objectName: "openChatInWindowItem"
                text: "Open in New Window"
                onTriggered: row.controller.openSessionInNewWindow(row.sessionId)
            }
            MenuItem {
                objectName: "exportChatItem"
                text: "Export Chat..."
                enabled: chatMenu.exportable
                onTriggered: row.exportRequested(row.sessionId)
            }
            MenuSeparator {}
            DestructiveMenuItem {
                objectName: "deleteChatItem"
                text: "Delete Chat"
                // The row and this menu go with the chat, before the menu could give the
                // keys back: they go back here, or the next Tab starts over at the window's top.
                onTriggered: {
                    const focusBefore = chatMenu.focusBefore
                    row.controller.deleteChatSession(row.sessionId)
                    if (focusBefore)
                        focusBefore.forceActiveFocus()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// One chat of the "Chats" section: icon, title, document count and the generating spinner;
// a click shows it here, the arrow (or the context menu) opens it in a window of its own.
Rectangle {
    id: row

    required property MainWindowController controller
    required property string sessionId
    required property string title
    required property var documentIds
    signal exportRequested(string sessionId)
    // The context menu, made at its first opening.
    property Menu chatMenu: null

    readonly property bool isActive: sessionId === controller.activeSessionId
    readonly property bool isGenerating: AppState.generatingSessionIds.indexOf(sessionId) >= 0

    implicitHeight: content.implicitHeight + 6
    radius: 6
    color: isActive ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12) : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        spacing: 8

        Icon {
            name: row.isActive ? "bubble.left.and.bubble.right.fill" : "bubble.left.and.bubble.right"
            size: 15
            color: row.isActive ? Theme.accent : Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "chatTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: row.isActive ? Font.DemiBold : Font.Normal
                color: Theme.primaryText
            }
            RowLayout {
                spacing: 4
                Text {
                    objectName: "chatDocumentCount"
                    text: SidebarText.documentCount(row.documentIds.length)
                    textFormat: Text.PlainText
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
        SidebarIconButton {
            objectName: "openChatInWindowButton"
            iconName: "arrow.up.forward.square"
            help: "Open this chat in a new window"
            onClicked: row.controller.openSessionInNewWindow(row.sessionId)
        }
    }

    TapHandler {
        objectName: "chatRowTap"
        acceptedButtons: Qt.LeftButton
        onTapped: row.controller.switchToSession(row.sessionId)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            // Made at its first opening: a menu per row made with the row cost every list
            // refill (a start, a switch of Matter) more than the row itself.
            if (!row.chatMenu)
                row.chatMenu = chatMenuComponent.createObject(row)
            row.chatMenu.exportable = row.controller.canExportSession(row.sessionId)
            row.chatMenu.popup()
        }
    }

    Component {
        id: chatMenuComponent
        Menu {
            id: chatMenu
            objectName: "chatContextMenu"
            property bool exportable: false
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
            MenuItem {
                objectName: "deleteChatItem"
                text: "Delete Chat"
                palette.windowText: Theme.red
                onTriggered: row.controller.deleteChatSession(row.sessionId)
            }
        }
    }
}

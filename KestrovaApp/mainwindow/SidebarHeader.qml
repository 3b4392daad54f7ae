import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The top of the sidebar: the Matter menu with its create button and the document button,
// then "New Chat" and "New Window".
Rectangle {
    id: header

    required property MainWindowController controller
    signal addDocumentRequested()
    signal deleteMatterRequested()

    implicitHeight: rows.implicitHeight + 20
    color: Theme.controlBackground

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Button {
                id: matterMenuButton
                objectName: "matterMenuButton"
                Layout.fillWidth: true
                // Named after the Matter, not captioned with it: a "&" in a name set as `text`
                // would become an Alt shortcut.
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: header.controller.activeMatterName
                Accessible.description: matterMenuHelp.text
                implicitHeight: 24
                leftPadding: 8
                rightPadding: 8
                topPadding: 3
                bottomPadding: 3
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        name: "briefcase.fill"
                        size: Theme.captionSize + 1
                        color: Theme.accent
                    }
                    PlainLabel {
                        objectName: "matterName"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 4
                        text: header.controller.activeMatterName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.DemiBold
                    }
                    Icon {
                        name: "chevron.down"
                        size: Theme.caption2Size
                    }
                }
                PlainToolTip {
                    id: matterMenuHelp
                    visible: matterMenuButton.hovered && !matterMenu.visible
                    delay: 600
                    text: "Switch active Matter (strictly isolates documents and chats)"
                }
                onClicked: matterMenu.popup(matterMenuButton, 0, matterMenuButton.height)
            }
            IconCaptionButton {
                objectName: "createMatterButton"
                iconName: "folder.badge.plus"
                help: "Create a new isolated Matter workspace"
                onClicked: header.controller.showNewMatterAlert()
            }
            IconCaptionButton {
                objectName: "addDocumentButton"
                iconName: "plus"
                help: "Upload document to Library and attach to this chat"
                onClicked: header.addDocumentRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ProminentButton {
                objectName: "newChatButton"
                Layout.fillWidth: true
                implicitHeight: 24
                leftPadding: 8
                rightPadding: 8
                topPadding: 3
                bottomPadding: 3
                text: "New Chat"
                iconName: "square.and.pencil"
                help: "Start a new chat in this Matter"
                onClicked: header.controller.startNewChat()
            }
            IconCaptionButton {
                objectName: "newWindowButton"
                text: "New Window"
                iconName: "macwindow.badge.plus"
                help: "Open a separate chat window (Ctrl+N)"
                font.weight: Font.Medium
                onClicked: header.controller.openNewWindow()
            }
        }
    }

    Menu {
        id: matterMenu
        objectName: "matterMenu"

        Instantiator {
            model: AppState.matters
            delegate: MenuItem {
                id: matterItem
                required property var model
                readonly property bool isActive: model.id === header.controller.activeMatterId
                objectName: "matterMenuItem"
                text: model.name
                onTriggered: header.controller.switchToMatter(model.id)
                // A Matter's name is the user's text: shown as plain text, never as markup.
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        name: matterItem.isActive ? "checkmark" : ""
                        size: 14
                        color: Theme.primaryText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: matterItem.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: matterItem.font
                        color: matterItem.highlighted ? matterItem.palette.highlightedText
                                                      : matterItem.palette.windowText
                    }
                }
            }
            onObjectAdded: (index, object) => matterMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => matterMenu.removeItem(object)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "newMatterItem"
            text: "New Matter\u2026"
            icon.source: "qrc:/Vantorel/icons/folder.badge.plus.svg"
            onTriggered: header.controller.showNewMatterAlert()
        }
        MenuItem {
            objectName: "renameMatterItem"
            text: "Rename Matter\u2026"
            icon.source: "qrc:/Vantorel/icons/pencil.svg"
            onTriggered: header.controller.showRenameMatterAlert()
        }
        MenuSeparator {
            objectName: "deleteMatterSeparator"
            visible: header.controller.canDeleteActiveMatter
            height: visible ? implicitHeight : 0
        }
        DestructiveMenuItem {
            objectName: "deleteMatterItem"
            text: "Delete Matter"
            iconName: "trash"
            visible: header.controller.canDeleteActiveMatter
            // Hidden entries stay in the menu's list; keyboard navigation must not reach it.
            enabled: visible
            height: visible ? implicitHeight : 0
            onTriggered: header.deleteMatterRequested()
        }
    }
}

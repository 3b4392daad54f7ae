import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// One attached document in the attached-documents bar: its type icon and title show it in the
// document pane; the cross detaches it from the chat.
Rectangle {
    id: chip

    // id, title, iconName, removeHelp.
    required property attachedDocumentRecord document
    signal showRequested()
    signal removeRequested()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        AbstractButton {
            objectName: "chipShowButton"
            anchors.verticalCenter: parent.verticalCenter
            // Named, not captioned: a "&" in a title set as `text` would become an Alt shortcut.
            Accessible.name: chip.document.title
            implicitWidth: label.implicitWidth
            implicitHeight: label.implicitHeight
            onClicked: chip.showRequested()
            contentItem: Row {
                id: label
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.document.iconName
                    size: Theme.caption2Size + 1
                    color: Theme.primaryText
                }
                PlainLabel {
                    objectName: "chipTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 140)
                    text: chip.document.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.Medium
                }
            }
        }
        AbstractButton {
            id: remove
            objectName: "chipRemoveButton"
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: chip.document.removeHelp
            implicitWidth: Theme.caption2Size + 2
            implicitHeight: Theme.caption2Size + 2
            onClicked: chip.removeRequested()
            contentItem: Icon {
                name: "xmark.circle.fill"
                size: Theme.caption2Size + 2
                color: Theme.secondaryText
            }
            PlainToolTip {
                objectName: "chipRemoveHelp"
                visible: remove.hovered
                delay: 600
                text: chip.document.removeHelp
            }
        }
    }
}

import QtQuick
import QtQuick.Controls

// The one action a view leads with: filled with a tint (the accent colour unless told), its
// caption in white. The caption is the button's `text`, drawn as plain text so that a "&" shows
// as itself ("Download & Verify Model"); it reads as disabled whenever it is.
Button {
    id: button

    property color tint: Theme.accent
    property string iconName

    leftPadding: 12
    rightPadding: 12
    topPadding: 5
    bottomPadding: 5
    font.pixelSize: Theme.captionSize
    font.weight: Font.Medium
    Accessible.name: text

    background: Rectangle {
        implicitHeight: 24
        radius: 5
        color: button.down ? Qt.darker(button.tint, 1.2) : button.tint
        opacity: button.enabled ? 1 : 0.45
        border.width: button.visualFocus ? 2 : 0
        border.color: Qt.darker(button.tint, 1.5)
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        opacity: button.enabled ? 1 : 0.7
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                size: button.font.pixelSize + 2
                color: "white"
            }
            Text {
                objectName: "caption"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: "white"
            }
        }
    }
}

import QtQuick
import QtQuick.Controls

// A framed button with an icon and a caption. The caption is the button's `text`, so it is also
// its accessible name; it is drawn as plain text, so a "&" in it shows as itself and never as a
// shortcut mark. `help` is the hover text, for a caption that needs more words.
Button {
    id: button

    property string iconName
    property color iconColor: Theme.primaryText
    property color captionColor: Theme.primaryText
    property string help

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(24, contentItem.implicitHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8
    topPadding: 3
    bottomPadding: 3
    font.pixelSize: Theme.captionSize
    Accessible.name: text
    Accessible.description: help

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        opacity: button.enabled ? 1 : 0.45
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                size: button.font.pixelSize + 2
                color: button.iconColor
            }
            Text {
                objectName: "caption"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.text.length > 0
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.captionColor
            }
        }
    }
    PlainToolTip {
        visible: button.hovered && button.help.length > 0
        delay: 600
        text: button.help
    }
}

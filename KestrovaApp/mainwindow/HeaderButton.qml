import QtQuick
import QtQuick.Controls

// A small bordered button with an icon and an optional caption, as in the chat header.
Button {
    id: button

    property string iconName
    property string help

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: 24
    leftPadding: 8
    rightPadding: 8
    topPadding: 3
    bottomPadding: 3
    font.pixelSize: Theme.captionSize
    contentItem: Row {
        spacing: 4
        opacity: button.enabled ? 1 : 0.45
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: Theme.captionSize + 2
            color: Theme.primaryText
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            visible: button.text.length > 0
            text: button.text
            font: button.font
            color: Theme.primaryText
        }
    }
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help
}

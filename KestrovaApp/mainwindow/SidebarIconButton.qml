import QtQuick
import QtQuick.Controls

// A flat icon-only button of the sidebar's rows (open in window, attach to chat).
ToolButton {
    id: button

    property string iconName
    property color iconColor: Theme.secondaryText
    property real iconSize: Theme.captionSize + 3
    property string help

    implicitWidth: iconSize + 8
    implicitHeight: iconSize + 8
    padding: 4
    flat: true
    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
    }
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help
}

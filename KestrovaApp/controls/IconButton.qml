import QtQuick
import QtQuick.Controls

// A flat button that shows only an icon. Its `text` says what it does: the hover text and the
// accessible name, never drawn on the button itself.
ToolButton {
    id: button

    property string iconName
    property color iconColor: Theme.secondaryText
    property real iconSize: Theme.captionSize + 3

    implicitWidth: iconSize + leftPadding + rightPadding
    implicitHeight: iconSize + topPadding + bottomPadding
    padding: 4
    flat: true
    display: AbstractButton.IconOnly
    Accessible.name: text

    contentItem: Icon {
        opacity: button.enabled ? 1 : 0.45
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
    }
    PlainToolTip {
        visible: button.hovered && button.text.length > 0
        delay: 600
        text: button.text
    }
}

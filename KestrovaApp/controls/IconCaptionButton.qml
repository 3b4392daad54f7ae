import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A framed button with an icon and a caption. The caption is the button's `text`, so it is also
// its accessible name; it is drawn as plain text, so a "&" in it shows as itself, never as an
// underline. (The button still takes the letter after a "&" as its Alt shortcut: text from
// outside the program goes into a name, never into `text`.) `help` is the hover text, and the
// name of a button that shows only its icon.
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
    Accessible.name: text.length > 0 ? text : help
    Accessible.description: text.length > 0 ? help : ""

    // Centred by the two stretches, so a button wider than its caption keeps it in the middle
    // (no ids inside: the style defers making its content).
    contentItem: RowLayout {
        spacing: 0
        opacity: button.enabled ? 1 : 0.45
        Item { Layout.fillWidth: true }
        Icon {
            visible: button.iconName.length > 0
            name: button.iconName
            size: button.font.pixelSize + 2
            color: button.iconColor
        }
        Text {
            objectName: "caption"
            Layout.leftMargin: button.iconName.length > 0 ? 4 : 0
            visible: button.text.length > 0
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: button.captionColor
        }
        Item { Layout.fillWidth: true }
    }
    PlainToolTip {
        visible: button.hovered && button.help.length > 0
        delay: 600
        text: button.help
    }
}

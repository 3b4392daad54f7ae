import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The one action a view leads with: filled with a tint (the accent colour unless told), its
// caption in white. The caption is the button's `text`, drawn as plain text so that a "&" shows
// as itself ("Download & Verify Model"), never as an underline; it reads as disabled whenever it
// is.
Button {
    id: button

    property color tint: Theme.accent
    property string iconName
    // The hover text.
    property string help

    leftPadding: 12
    rightPadding: 12
    topPadding: 5
    bottomPadding: 5
    font.pixelSize: Theme.captionSize
    font.weight: Font.Medium
    Accessible.name: text
    Accessible.description: help

    background: Rectangle {
        implicitHeight: 24
        radius: 5
        color: button.down ? Qt.darker(button.tint, 1.2) : button.tint
        opacity: button.enabled ? 1 : 0.45
        // The keyboard's place: a white inner edge and a ring of the tint outside it, so the
        // mark reads against the fill and against the window alike.
        border.width: button.visualFocus ? 2 : 0
        border.color: "white"
        Rectangle {
            visible: button.visualFocus
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: button.tint
        }
    }
    // Centred by the two stretches, so a button wider than its caption keeps it in the middle
    // (no ids inside: the style defers making its content).
    contentItem: RowLayout {
        spacing: 0
        opacity: button.enabled ? 1 : 0.7
        Item { Layout.fillWidth: true }
        Icon {
            visible: button.iconName.length > 0
            name: button.iconName
            size: button.font.pixelSize + 2
            color: "white"
        }
        Text {
            objectName: "caption"
            Layout.leftMargin: button.iconName.length > 0 ? 5 : 0
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: "white"
        }
        Item { Layout.fillWidth: true }
    }
    PlainToolTip {
        visible: button.hovered && button.help.length > 0
        delay: 600
        text: button.help
    }
}

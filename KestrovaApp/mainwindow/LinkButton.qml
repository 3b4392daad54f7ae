import QtQuick
import QtQuick.Controls
import Vantorel.Controls

// A caption-sized text button in the accent colour, without a frame.
AbstractButton {
    id: button

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    font.pixelSize: Theme.captionSize
    Accessible.name: text
    contentItem: Text {
        id: label
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.down ? Qt.darker(Theme.accent, 1.3) : Theme.accent
    }
}

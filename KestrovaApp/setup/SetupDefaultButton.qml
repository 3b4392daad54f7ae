import QtQuick
import QtQuick.Controls
import Vantorel

// The sheet's default button (Return presses it): prominent, in the accent colour.
Button {
    id: button

    focusPolicy: Qt.NoFocus
    palette.button: Theme.accent
    palette.buttonText: "white"
    // The style's own label would take the "&" for a shortcut mark and hide it.
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

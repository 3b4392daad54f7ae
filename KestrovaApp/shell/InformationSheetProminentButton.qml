import QtQuick
import QtQuick.Controls
import Vantorel

// The sheet's main action buttons: filled with the accent colour, white caption.
Button {
    font.pixelSize: Theme.captionSize
    palette.button: Theme.accent
    palette.buttonText: "#ffffff"
    opacity: enabled ? 1 : 0.5
}

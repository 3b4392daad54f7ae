import QtQuick
import Vantorel.Controls

// The small caption above a field of the cloud settings.
Text {
    textFormat: Text.PlainText
    font.pixelSize: Theme.captionSize
    color: Theme.primaryText
}

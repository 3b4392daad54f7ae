import QtQuick
import Vantorel.Controls

// The small caption above a field of the cloud settings.
PlainLabel {
    font.pixelSize: Theme.captionSize
}

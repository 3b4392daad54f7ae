import QtQuick
import Vantorel.Controls

// A small capsule label of a model row, in its tint on a pale wash of it.
Rectangle {
    id: badge

    property string text
    property color tint

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)

    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font.pixelSize: 10
        font.bold: true
        color: badge.tint
    }
}

import QtQuick
import Vantorel.Controls

// The keyboard focus drawn around a control whose own frame the style does not draw: a ring
// in the accent colour just outside the control, shown only while focus came by the keyboard.
Rectangle {
    required property Item control
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: control.visualFocus
}

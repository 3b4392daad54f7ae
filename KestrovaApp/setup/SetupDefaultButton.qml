import QtQuick
import QtQuick.Controls
import Vantorel

// A prominent button in a tint (the accent colour: the sheet's default button, which Return
// presses).
Button {
    id: button

    property color tint: Theme.accent

    // Tab reaches it; Space, or Return while it has the focus, presses it.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    leftPadding: 12
    rightPadding: 12
    topPadding: 5
    bottomPadding: 5
    background: Rectangle {
        implicitHeight: 24
        radius: 5
        color: button.down ? Qt.darker(button.tint, 1.2) : button.tint
        opacity: button.enabled ? 1 : 0.5
        FocusRing { control: button; cornerRadius: 5 }
    }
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

import QtQuick
import QtQuick.Controls
import Vantorel

// A prominent button in the onboarding's crimson, with its label in white.
Button {
    id: button

    property color tint: OnboardingPalette.crimson

    // Tab reaches it; Space, or Return while it has the focus, presses it.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    palette.button: tint
    opacity: enabled ? 1 : 0.45
    // The style's own label would take the "&" of "Download & Verify Model" for a shortcut mark.
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

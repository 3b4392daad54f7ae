import QtQuick
import QtQuick.Controls
import Vantorel

// A prominent button in the onboarding's crimson, with its label in white.
Button {
    id: button

    property color tint: OnboardingPalette.crimson

    // The keys stay with the sheet, which sends Return to its primary button.
    focusPolicy: Qt.NoFocus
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

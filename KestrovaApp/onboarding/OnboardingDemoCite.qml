import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.Onboarding

// A citation chip of the sample answer; selected while the sample document shows its passage.
// Tab reaches it and Space (or a click) shows its passage.
AbstractButton {
    id: chip

    required property OnboardingController flow
    property int number
    property string label
    readonly property bool selected: flow.demoCitationIndex === number

    text: label
    Accessible.name: label
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    implicitWidth: chipLabel.implicitWidth + 16
    implicitHeight: chipLabel.implicitHeight + 8
    onClicked: flow.selectDemoCitation(number)

    background: Rectangle {
        radius: 5
        color: chip.selected ? OnboardingPalette.crimson : OnboardingPalette.faded(OnboardingPalette.crimson, 0.1)
        border.width: 1
        border.color: OnboardingPalette.faded(OnboardingPalette.crimson, 0.35)
        FocusRing { control: chip; cornerRadius: 5 }
    }
    contentItem: PlainLabel {
        id: chipLabel
        text: chip.text
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.family: "monospace"
        color: chip.selected ? "white" : OnboardingPalette.crimson
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// A notice: a tinted symbol beside a bold title and its message run together as one wrapping
// text, on a box of the tint, as wide as the step.
Rectangle {
    id: callout

    property string icon
    property color tint
    property string title
    property string message
    // The sheet's controller, which composes the escaped text.
    property var flow

    width: parent ? parent.width : implicitWidth
    implicitHeight: calloutText.implicitHeight + 24
    radius: 9
    color: OnboardingPalette.faded(tint, 0.09)
    border.width: 1
    border.color: OnboardingPalette.faded(tint, 0.28)

    Icon {
        x: 12
        y: 13
        name: callout.icon
        size: 14
        color: callout.tint
    }
    Text {
        id: calloutText
        objectName: "calloutText"
        x: 36
        y: 12
        width: parent.width - x - 12
        textFormat: Text.RichText
        text: callout.flow ? callout.flow.calloutText(callout.title, callout.message) : ""
        font.pixelSize: 12
        lineHeightMode: Text.FixedHeight
        lineHeight: 17
        color: Theme.primaryText
        wrapMode: Text.Wrap
    }
}

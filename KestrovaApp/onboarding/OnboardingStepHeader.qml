import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// A step's heading: the eyebrow line, the serif title and the subtitle, as wide as the step.
Column {
    id: header

    property string eyebrow
    property string title
    property string subtitle
    property string serifFamily

    width: parent ? parent.width : implicitWidth
    spacing: 6

    PlainLabel {
        objectName: "stepEyebrow"
        width: parent.width
        text: header.eyebrow
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.family: "monospace"
        font.letterSpacing: 0.7
        color: OnboardingPalette.crimson
    }
    PlainLabel {
        objectName: "stepTitle"
        width: parent.width
        text: header.title
        font.family: header.serifFamily
        font.pixelSize: 28
        wrapMode: Text.Wrap
    }
    PlainLabel {
        objectName: "stepSubtitle"
        width: parent.width
        text: header.subtitle
        font.pixelSize: 14
        lineHeightMode: Text.FixedHeight
        lineHeight: 20
        color: Theme.secondaryText
        wrapMode: Text.Wrap
    }
}

import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// One promise card of the welcome step; its row gives the three equal widths.
Rectangle {
    id: pillar

    property string num
    property string title
    property string body

    implicitHeight: column.height + 24
    radius: 10
    color: Theme.controlBackground
    border.width: 1
    border.color: OnboardingPalette.faded(Theme.primaryText, 0.1)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 5

        PlainLabel {
            width: parent.width
            text: pillar.num
            font.pixelSize: 10
            font.bold: true
            font.family: "monospace"
            color: OnboardingPalette.crimson
        }
        PlainLabel {
            width: parent.width
            text: pillar.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        PlainLabel {
            width: parent.width
            text: pillar.body
            font.pixelSize: 12
            lineHeightMode: Text.FixedHeight
            lineHeight: 16
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }
}

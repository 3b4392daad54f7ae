import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// A summary tile of the last step: a small label over its value, which wraps; its row makes
// the two tiles equal.
Rectangle {
    id: tile

    property string label
    property string value
    property color tint

    implicitHeight: column.height + 24
    radius: 8
    color: Theme.controlBackground
    border.width: 1
    border.color: OnboardingPalette.faded(Theme.primaryText, 0.1)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4
        PlainLabel {
            width: parent.width
            text: tile.label
            font.pixelSize: 10
            font.weight: Font.DemiBold
            font.family: "monospace"
            color: Theme.secondaryText
        }
        PlainLabel {
            objectName: "tileValue"
            width: parent.width
            text: tile.value
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: tile.tint
            wrapMode: Text.Wrap
        }
    }
}

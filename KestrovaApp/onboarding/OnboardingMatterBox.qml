import QtQuick
import Vantorel.Controls
import Vantorel.Onboarding

// A sample Matter of the walls step: its title and the files it holds.
Rectangle {
    id: box

    property string title
    property var files: []

    implicitHeight: column.height + 28
    height: implicitHeight
    radius: 10
    color: Theme.controlBackground
    border.width: 1
    border.color: OnboardingPalette.faded(Theme.primaryText, 0.1)

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        Item {
            width: parent.width
            height: titleText.height
            Icon {
                y: 2
                name: "folder.fill"
                size: 13
                color: OnboardingPalette.brass
            }
            PlainLabel {
                id: titleText
                x: 19
                width: parent.width - x
                text: box.title
                font.pixelSize: 13
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        Column {
            width: parent.width
            spacing: 4
            Repeater {
                model: box.files
                PlainLabel {
                    required property string modelData
                    width: parent.width
                    elide: Text.ElideRight
                    text: "• " + modelData
                    font.pixelSize: 11
                    font.family: "monospace"
                    color: Theme.secondaryText
                }
            }
        }
    }
}

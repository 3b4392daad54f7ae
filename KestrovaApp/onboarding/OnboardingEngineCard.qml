import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.Onboarding

// A choice card of step 4: the whole card is the button; its row makes the two equal. One
// choice of two: Tab reaches it and Space (or a click) chooses it; Return is left to the
// sheet, which moves on.
AbstractButton {
    id: card

    property bool selected
    property color accent
    property string badge
    property string title
    property string description

    implicitHeight: column.height + 28
    focusPolicy: Qt.StrongFocus
    text: title
    Accessible.name: title
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: description

    background: Rectangle {
        radius: 10
        color: card.selected ? OnboardingPalette.faded(card.accent, 0.05) : Theme.controlBackground
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? card.accent : OnboardingPalette.faded(Theme.primaryText, 0.12)
        FocusRing { control: card; cornerRadius: 10 }
    }
    contentItem: Item {
        Column {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8

            Rectangle {
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 6
                radius: height / 2
                color: OnboardingPalette.faded(card.accent, 0.12)
                PlainLabel {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.badge
                    font.pixelSize: 10
                    font.bold: true
                    font.family: "monospace"
                    color: card.accent
                }
            }
            PlainLabel {
                width: parent.width
                text: card.title
                font.pixelSize: 15
                font.bold: true
                wrapMode: Text.Wrap
            }
            PlainLabel {
                width: parent.width
                text: card.description
                font.pixelSize: 12
                lineHeightMode: Text.FixedHeight
                lineHeight: 16
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        }
    }
}

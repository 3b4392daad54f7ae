import QtQuick
import Vantorel.Controls
import Vantorel.Viewer

// One indexed section of the document as a card: its place's badge, "Cited Source" on the
// cited one, its number, and its text.
//
// Its height is final the moment it is made: every width comes from a binding on the card's
// width, none from a layout's later pass. Cards made while the list scrolls (after a jump into
// the middle, the ones above are made on the way back up) would otherwise measure their text at
// width 0, settle a pass later and move the rows, and the list answered by making cards anew,
// without end.
Rectangle {
    id: cardFrame

    property documentSectionRecord chunk
    property bool cited: false
    // The current card of a list that has the keyboard focus.
    property bool focused: false

    objectName: cited ? "citedSectionCard" : "sectionCard"
    Accessible.role: Accessible.ListItem
    Accessible.name: (chunk.badgeTitle ? chunk.badgeTitle + ", " : "")
                     + "Section " + (chunk.chunkIndex + 1) + (cited ? ", Cited Source" : "")
    Accessible.description: chunk.textContent
    implicitHeight: card.height + 28
    radius: 10
    color: cited ? Qt.rgba(1, 0.92, 0.2, 0.14) : Theme.controlBackground
    border.color: cited || focused ? Theme.accent
                        : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.15)
    border.width: cited || focused ? 2 : 1

    Column {
        id: card
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8
        Item {
            width: parent.width
            height: badgeCapsule.height
            Rectangle {
                id: badgeCapsule
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 6
                radius: height / 2
                color: cardFrame.cited ? Theme.accent
                       : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.14)
                PlainLabel {
                    id: badge
                    anchors.centerIn: parent
                    text: cardFrame.chunk.badgeTitle
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: cardFrame.cited ? "white" : Theme.primaryText
                }
            }
            Row {
                visible: cardFrame.cited
                x: badgeCapsule.width + 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Icon { name: "highlighter"; size: 10; color: Theme.orange }
                PlainLabel {
                    text: "Cited Source"
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.DemiBold
                    color: Theme.orange
                }
            }
            PlainLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Section " + (cardFrame.chunk.chunkIndex + 1)
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
            }
        }
        TextEdit {
            objectName: "sectionText"
            width: parent.width
            Accessible.role: Accessible.EditableText
            Accessible.readOnly: true
            Accessible.name: "Section " + (cardFrame.chunk.chunkIndex + 1) + " text"
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: cardFrame.chunk.textContent
            font.pixelSize: 13
            color: Theme.primaryText
        }
    }
}

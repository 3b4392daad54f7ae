import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.State

// One cited place as a small blue capsule: a magnifying glass and the place's short label.
// Given less width than its label needs (a long heading in a narrow header), the label ends in
// an ellipsis; the hover text and the accessible description still name the whole place.
AbstractButton {
    id: pill

    // The cited place.
    property citationTargetRecord anchor
    // Shown instead of the anchor's badge title when set.
    property string titleOverride
    // The hover text; by default it names the place.
    property string help: "Jump to citation " + anchor.badgeTitle

    readonly property real chrome: content.leftPadding + content.rightPadding + glass.width
                                   + content.spacing

    text: titleOverride.length > 0 ? titleOverride : anchor.badgeTitle
    implicitWidth: chrome + label.implicitWidth
    implicitHeight: content.implicitHeight
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: help
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, pill.down ? 0.2 : 0.12)
        border.color: pill.visualFocus ? Theme.blue : Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.25)
        border.width: pill.visualFocus ? 2 : 1
    }
    contentItem: Row {
        id: content
        spacing: 4
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        Icon {
            id: glass
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 10
            color: Theme.blue
        }
        PlainLabel {
            id: label
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, pill.width - pill.chrome))
            text: pill.text
            elide: Text.ElideRight
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.blue
        }
    }
    PlainToolTip {
        visible: pill.hovered
        delay: 600
        text: pill.help
    }
}

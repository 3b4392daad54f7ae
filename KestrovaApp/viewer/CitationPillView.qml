import QtQuick
import QtQuick.Controls

// One cited place as a small blue capsule: a magnifying glass and the place's short label.
AbstractButton {
    id: pill

    // The anchor as a record (kind, badgeTitle and the case's fields).
    property var anchor: ({})
    // Shown instead of the anchor's badge title when set.
    property string titleOverride
    // The hover text; by default it names the place.
    property string help: "Jump to citation " + (anchor.badgeTitle || "")

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight
    hoverEnabled: true

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, pill.down ? 0.2 : 0.12)
        border.color: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.25)
        border.width: 1
    }
    contentItem: Row {
        id: content
        spacing: 4
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 10
            color: Theme.blue
        }
        Text {
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.titleOverride.length > 0 ? pill.titleOverride : (pill.anchor.badgeTitle || "")
            textFormat: Text.PlainText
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

import QtQuick
import QtQuick.Shapes
import Vantorel.Controls

// Shown over the window while files are dragged over it: a dashed accent outline and a label.
// It takes no mouse events, so the drop reaches the window beneath.
Item {
    id: overlay

    Shape {
        anchors.fill: parent
        anchors.margins: 6
        ShapePath {
            id: outline
            readonly property real w: overlay.width - 12
            readonly property real h: overlay.height - 12
            readonly property real r: 10
            strokeColor: Theme.accent
            strokeWidth: 2
            strokeStyle: ShapePath.DashLine
            // Dash lengths are in units of the stroke width: 8 on, 4 off.
            dashPattern: [4, 2]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            fillColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.06)
            startX: outline.r; startY: 0
            PathLine { x: outline.w - outline.r; y: 0 }
            PathArc { x: outline.w; y: outline.r; radiusX: outline.r; radiusY: outline.r }
            PathLine { x: outline.w; y: outline.h - outline.r }
            PathArc { x: outline.w - outline.r; y: outline.h; radiusX: outline.r; radiusY: outline.r }
            PathLine { x: outline.r; y: outline.h }
            PathArc { x: 0; y: outline.h - outline.r; radiusX: outline.r; radiusY: outline.r }
            PathLine { x: 0; y: outline.r }
            PathArc { x: outline.r; y: 0; radiusX: outline.r; radiusY: outline.r }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: label.implicitWidth + 32
        height: label.implicitHeight + 20
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.92)
        border.color: Qt.rgba(0, 0, 0, 0.08)
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.down.doc.fill"
                size: 16
                color: Theme.primaryText
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: "Drop files or folders to import"
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
            }
        }
    }
}

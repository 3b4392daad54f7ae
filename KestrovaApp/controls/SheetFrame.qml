import QtQuick
import QtQuick.Controls

// The frame of a sheet over the window: centred on it, modal, the window dimmed behind it, a
// rounded panel in `fill`.
Popup {
    id: frame

    property color fill: Theme.windowBackground

    parent: Overlay.overlay
    x: Math.round(((parent ? parent.width : width) - width) / 2)
    y: Math.max(0, Math.round(((parent ? parent.height : height) - height) / 2))
    modal: true
    focus: true

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.18)
    }
    background: Rectangle {
        color: frame.fill
        radius: 10
        border.width: 1
        border.color: Theme.divider
    }
}

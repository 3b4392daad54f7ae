import QtQuick
import QtQuick.Controls.impl

// One symbol of the application's icon set, by the symbol name the views use, tinted.
Item {
    id: icon

    property string name
    property real size: 16
    property color color: Theme.secondaryText

    implicitWidth: size
    implicitHeight: size

    IconImage {
        anchors.fill: parent
        source: icon.name.length > 0 ? "qrc:/Vantorel/icons/" + icon.name + ".svg" : ""
        sourceSize.width: icon.size * 2
        sourceSize.height: icon.size * 2
        fillMode: Image.PreserveAspectFit
        // The shared pixmap cache keeps its textures past the last window (and the leak check).
        cache: false
        color: icon.color
    }
}

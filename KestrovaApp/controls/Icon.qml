import QtQuick

// One symbol of the application's icon set, by the symbol name the views use, tinted.
Item {
    id: icon

    property string name
    property real size: 16
    property color color: Theme.secondaryText

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        // Drawn and tinted once per name, size and colour by the engine's icon provider.
        source: icon.name.length > 0
                ? "image://vantorelicon/" + icon.name + "/" + icon.color.toString().substring(1)
                : ""
        sourceSize.width: icon.size * 2
        sourceSize.height: icon.size * 2
        fillMode: Image.PreserveAspectFit
        // The shared pixmap cache keeps its textures past the last window (and the leak check);
        // the provider keeps the drawn images instead.
        cache: false
    }
}

import QtQuick
import QtQuick.Controls.impl

// One symbol of the application's icon set, by the symbol name the views use, tinted.
IconImage {
    property string name
    property real size: 16

    source: name.length > 0 ? "qrc:/Vantorel/icons/" + name + ".svg" : ""
    sourceSize: Qt.size(size * 2, size * 2)
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
    color: Theme.secondaryText
}

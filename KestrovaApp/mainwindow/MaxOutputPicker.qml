import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.MainWindow

// "Max Output" and a menu of the output-cap presets, the current cap among them.
Row {
    id: picker

    property int tokens: 0
    signal picked(int value)

    spacing: 4
    PlainLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: "Max Output"
        font.pixelSize: Theme.captionSize
        color: Theme.secondaryText
    }
    ComboBox {
        id: menu
        objectName: "maxOutputMenu"
        anchors.verticalCenter: parent.verticalCenter
        implicitHeight: 24
        font.pixelSize: Theme.captionSize
        model: TokenPresetHelpers.manualCapOptions(picker.tokens)
        currentIndex: model.indexOf(picker.tokens)
        displayText: TokenPresetHelpers.compactLabel(picker.tokens)
        delegate: ItemDelegate {
            required property var modelData
            width: menu.width
            text: TokenPresetHelpers.compactLabel(modelData)
            font: menu.font
        }
        onActivated: index => picker.picked(model[index])
    }
}

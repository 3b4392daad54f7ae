import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls

// A segmented picker: one checkable button per choice, the current one checked. `picked`
// fires when the user clicks another choice.
RowLayout {
    id: segments

    property string title
    property var choices: []
    property string current
    signal picked(string choice)

    spacing: 8

    PlainLabel {
        visible: segments.title.length > 0
        text: segments.title
        font.pixelSize: Theme.captionSize
    }
    Row {
        ButtonGroup { id: group }
        Repeater {
            model: segments.choices
            Button {
                required property string modelData
                objectName: segments.objectName + " " + modelData
                checkable: true
                checked: segments.current === modelData
                ButtonGroup.group: group
                text: modelData
                font.pixelSize: Theme.captionSize
                onClicked: if (segments.current !== modelData) segments.picked(modelData)
            }
        }
    }
}

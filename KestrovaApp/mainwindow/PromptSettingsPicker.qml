import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls

// A labelled pop-up picker over {value, label} entries (or plain texts). `picked` fires when
// the user chooses an entry, never when the bound value changes elsewhere.
RowLayout {
    id: picker

    property string title
    property string pickerName
    property var entries: []
    property var current
    property int maximumWidth: 260
    signal picked(var value)

    function valueAt(index) {
        const e = picker.entries[index]
        return (e !== null && typeof e === "object") ? e.value : e
    }
    function indexOfCurrent() {
        for (let i = 0; i < picker.entries.length; ++i) {
            if (valueAt(i) === picker.current)
                return i
        }
        return -1
    }

    spacing: 8

    PlainLabel {
        text: picker.title
        font.pixelSize: Theme.captionSize
    }
    ComboBox {
        id: box
        objectName: picker.pickerName
        Accessible.name: picker.title
        Layout.fillWidth: true
        Layout.maximumWidth: picker.maximumWidth
        font.pixelSize: Theme.captionSize
        model: picker.entries
        textRole: picker.entries.length > 0 && typeof picker.entries[0] === "object" ? "label" : ""
        currentIndex: picker.indexOfCurrent()
        onActivated: index => picker.picked(picker.valueAt(index))
        // Entries can be names a server reported (installed models): plain text only.
        delegate: ItemDelegate {
            id: entry
            required property int index
            required property var modelData
            width: box.width
            highlighted: box.highlightedIndex === index
            contentItem: PlainLabel {
                text: typeof entry.modelData === "object" ? entry.modelData.label : entry.modelData
                elide: Text.ElideRight
                font.pixelSize: Theme.captionSize
                color: entry.highlighted ? entry.palette.highlightedText : Theme.primaryText
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.Setup

// The precision as a segmented control: one checkable button per precision, in offer order.
Item {
    id: picker
    objectName: "quantizationPicker"

    required property SetupWizardController wizard

    implicitHeight: segmentRow.implicitHeight
    Accessible.name: "Quantization"

    ButtonGroup { id: segments }

    // Segments sit in a plain Row: a layout that still lists a segment its Repeater has just
    // destroyed can crash when it is resized in the same frame.
    Row {
        id: segmentRow
        width: parent.width
        Repeater {
            id: segmentRepeater
            model: picker.wizard.quantizations
            Button {
                Accessible.name: text
                objectName: "quantization_" + modelData.id
                width: segmentRow.width / Math.max(1, segmentRepeater.count)
                checkable: true
                checked: picker.wizard.selectedQuantization === modelData.id
                ButtonGroup.group: segments
                // Tab reaches it, Space chooses it; Return is the sheet's (it installs).
                focusPolicy: Qt.StrongFocus
                text: modelData.displayName
                font.pixelSize: Theme.captionSize
                onClicked: picker.wizard.selectedQuantization = modelData.id
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// The precision as a segmented control: one checkable button per precision, in offer order.
RowLayout {
    id: picker
    objectName: "quantizationPicker"

    required property SetupWizardController wizard

    spacing: 0
    Accessible.name: "Quantization"

    ButtonGroup { id: segments }

    Repeater {
        model: picker.wizard.quantizations
        Button {
            objectName: "quantization_" + modelData.id
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            checkable: true
            checked: picker.wizard.selectedQuantization === modelData.id
            ButtonGroup.group: segments
            focusPolicy: Qt.NoFocus
            text: modelData.displayName
            font.pixelSize: Theme.captionSize
            onClicked: picker.wizard.selectedQuantization = modelData.id
        }
    }
}

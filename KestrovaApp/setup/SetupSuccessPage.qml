import QtQuick
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Setup

// The success page: the installed model is connected.
Item {
    id: page
    objectName: "setupSuccessPage"

    required property SetupWizardController wizard

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 532)
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "checkmark.seal.fill"
            size: 54
            color: Theme.green
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            PlainLabel {
                objectName: "successTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.wizard.successTitle
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.bold: true
            }
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Vantorel is now connected to Ollama on your local machine."
                wrapMode: Text.Wrap
                font.pixelSize: Theme.subheadlineSize
                color: Theme.secondaryText
            }
        }
    }
}

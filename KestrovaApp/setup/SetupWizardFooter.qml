import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Setup

// The wizard's footer: "Cancel" and "Install & Start Model", or "Start Chatting" after a success.
Item {
    id: footer

    required property SetupWizardController wizard

    implicitHeight: row.implicitHeight + 28
    Layout.minimumHeight: implicitHeight

    RowLayout {
        id: row
        x: 24
        y: 14
        width: parent.width - 48

        Button {
            Accessible.name: text
            objectName: "setupCancelButton"
            visible: footer.wizard.showsCancel
            text: "Cancel"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: footer.wizard.cancel()
        }
        Item { Layout.fillWidth: true }
        ProminentButton {
            objectName: "setupInstallButton"
            visible: footer.wizard.showsInstall
            text: "Install & Start Model"
            font.pixelSize: Theme.bodySize
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: footer.wizard.install()
        }
        ProminentButton {
            objectName: "setupStartChattingButton"
            visible: footer.wizard.showsStartChatting
            text: "Start Chatting"
            font.pixelSize: Theme.bodySize
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: footer.wizard.startChatting()
        }
    }
}

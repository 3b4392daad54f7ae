import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Setup

// Under the precision: the last run's failure (red), its Strict Local Mode refusal (orange,
// with the one-time allowance), or its status text such as "Setup canceled.".
Item {
    id: banner
    objectName: "setupBanner"

    required property SetupWizardController wizard

    readonly property bool blocked: wizard.isBlocked
    readonly property color tint: blocked ? Theme.orange : Theme.red

    visible: wizard.banner !== SetupWizardController.None
    implicitHeight: !visible ? 0
                  : wizard.banner === SetupWizardController.Error ? errorBox.implicitHeight
                  : statusText.implicitHeight

    PlainLabel {
        id: statusText
        objectName: "setupStatusText"
        visible: banner.wizard.banner === SetupWizardController.Status
        width: parent.width
        text: banner.wizard.banner === SetupWizardController.Status ? banner.wizard.bannerText : ""
        wrapMode: Text.Wrap
        font.pixelSize: Theme.captionSize
        color: Theme.secondaryText
    }

    Rectangle {
        id: errorBox
        objectName: "setupErrorBanner"
        visible: banner.wizard.banner === SetupWizardController.Error
        width: parent.width
        implicitHeight: errorColumn.implicitHeight + 24
        radius: 8
        color: Qt.rgba(banner.tint.r, banner.tint.g, banner.tint.b, 0.11)
        border.width: 1
        border.color: Qt.rgba(banner.tint.r, banner.tint.g, banner.tint.b, 0.28)

        ColumnLayout {
            id: errorColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    name: banner.blocked ? "lock.shield.fill" : "exclamationmark.triangle.fill"
                    size: 14
                    color: banner.tint
                }
                PlainLabel {
                    objectName: "setupErrorText"
                    Layout.fillWidth: true
                    text: banner.wizard.banner === SetupWizardController.Error ? banner.wizard.bannerText : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.captionSize
                    color: banner.blocked ? Theme.primaryText : Theme.red
                }
            }
            ProminentButton {
                objectName: "allowSetupDownloadsButton"
                visible: banner.blocked
                text: "Temporarily Allow Setup Downloads"
                tint: Theme.orange
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: banner.wizard.allowDownloadsAndInstall()
            }
        }
    }
}

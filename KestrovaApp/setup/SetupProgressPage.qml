import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Setup

// The progress page of a running setup: spinner, the model being installed, the step text and,
// once the run reports byte counts, the bar with the counts and the percentage.
Item {
    id: page
    objectName: "setupProgressPage"

    required property SetupWizardController wizard

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 532)
        spacing: 20

        LowRateBusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 48
            implicitHeight: 48
            running: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            PlainLabel {
                objectName: "progressTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.wizard.progressTitle
                wrapMode: Text.Wrap
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
            }
            PlainLabel {
                objectName: "progressStatus"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.wizard.progressStatus
                wrapMode: Text.Wrap
                font.pixelSize: Theme.subheadlineSize
                color: Theme.secondaryText
            }
            ColumnLayout {
                objectName: "progressBlock"
                visible: page.wizard.hasProgressFraction
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                Layout.preferredWidth: 380
                Layout.maximumWidth: 380
                spacing: 6
                ProgressBar {
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: page.wizard.progressFraction
                }
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        objectName: "progressBytes"
                        text: page.wizard.progressBytesText
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondaryText
                    }
                    Item { Layout.fillWidth: true }
                    PlainLabel {
                        objectName: "progressPercent"
                        text: page.wizard.progressPercentText
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 380
            Layout.preferredWidth: 380
            horizontalAlignment: Text.AlignHCenter
            text: "This download is stored directly on your computer. Future chats will run locally without internet access."
            wrapMode: Text.Wrap
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }
}

import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.State
import Vantorel.Onboarding

// Step 5 with the local choice: the offered models, the precision and the download card that
// follows the local engine setup.
Column {
    id: step

    required property OnboardingController flow
    readonly property bool running: AppState.setup.isSettingUpOllama

    spacing: 12

    OnboardingStepHeader {
        serifFamily: step.flow.serifFamily
        eyebrow: "LOCAL ENGINE SETUP"
        title: "Download your on-device model."
        subtitle: step.flow.localSetupSubtitle
    }

    Column {
        width: parent.width
        spacing: 6
        // One row a place, each reading its map: a choice changes the rows' contents, and rows
        // made again would drop the keyboard focus of the one just chosen.
        Repeater {
            model: step.flow.modelRows.length
            ModelOptionRow {
                required property int index
                objectName: "modelRow_" + row.id
                width: parent.width
                row: step.flow.modelRows[index]
                compact: true
                accent: OnboardingPalette.crimson
                recommendedTint: OnboardingPalette.forest
                enabled: !step.running
                onClicked: step.flow.selectLocalModel(row.id)
            }
        }
    }

    Row {
        spacing: 8
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: "Precision:"
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
        }
        // A segmented control: one checkable button per precision.
        Row {
            enabled: !step.running
            ButtonGroup { id: precisionGroup }
            Repeater {
                model: step.flow.quantizationOptions
                Button {
                    Accessible.name: text
                    required property quantizationOptionRecord modelData
                    objectName: "precision_" + modelData.id
                    text: modelData.displayName
                    font.pixelSize: Theme.captionSize
                    // Tab reaches it, Space chooses it; Return is the sheet's.
                    focusPolicy: Qt.StrongFocus
                    checkable: true
                    checked: step.flow.selectedQuantization === modelData.id
                    ButtonGroup.group: precisionGroup
                    onClicked: step.flow.selectQuantization(modelData.id)
                }
            }
        }
    }

    Rectangle {
        objectName: "downloadCard"
        width: parent.width
        height: card.height + 24
        radius: 8
        color: Theme.controlBackground
        border.width: 1
        border.color: OnboardingPalette.faded(Theme.primaryText, 0.1)

        Column {
            id: card
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            // The status row: ready, running or the download offer, the first that holds.
            Item {
                id: status
                objectName: "downloadStatusRow"
                readonly property int cardState: step.flow.downloadCardState
                readonly property Item action:
                    cardState === OnboardingController.Running ? cancelButton
                    : cardState === OnboardingController.Idle ? downloadButton : null
                width: parent.width
                height: Math.max(statusText.implicitHeight, action ? action.height : 0, 18)

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.cardState === OnboardingController.Ready
                    name: "checkmark.circle.fill"
                    size: 16
                    color: OnboardingPalette.forest
                }
                LowRateBusyIndicator {
                    objectName: "downloadSpinner"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.cardState === OnboardingController.Running
                    running: visible
                    // The style pads its indicator by 6 on each side: without this the small
                    // spinner of the card drew as a dot.
                    padding: 0
                    width: 16
                    height: 16
                }
                PlainLabel {
                    id: statusText
                    objectName: "downloadStatusText"
                    anchors.verticalCenter: parent.verticalCenter
                    x: status.cardState === OnboardingController.Idle ? 0 : 28
                    width: parent.width - x - (status.action ? status.action.width + 10 : 0)
                    text: status.cardState === OnboardingController.Ready ? step.flow.readyText
                        : status.cardState === OnboardingController.Running ? step.flow.runningStatusText
                        : "One-time setup download • Strict Local Mode stays ON afterward."
                    font.pixelSize: Theme.captionSize
                    font.weight: status.cardState === OnboardingController.Idle ? Font.Normal
                                                                                 : Font.DemiBold
                    color: status.cardState === OnboardingController.Idle ? Theme.secondaryText
                                                                           : Theme.primaryText
                    wrapMode: Text.Wrap
                }
                Button {
                    Accessible.name: text
                    id: cancelButton
                    objectName: "cancelDownloadButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.cardState === OnboardingController.Running
                    text: "Cancel"
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    font.pixelSize: Theme.captionSize
                    onClicked: step.flow.cancelModelDownload()
                }
                ProminentButton {
                    id: downloadButton
                    objectName: "downloadButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: status.cardState === OnboardingController.Idle
                    text: "Download & Verify Model"
                    tint: OnboardingPalette.crimson
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: step.flow.startModelDownload()
                }
            }
            ProgressBar {
                objectName: "downloadProgress"
                width: parent.width
                visible: step.flow.downloadProgress >= 0
                from: 0
                to: 1
                value: Math.max(0, step.flow.downloadProgress)
            }
            PlainLabel {
                objectName: "downloadError"
                width: parent.width
                visible: step.flow.setupErrorText.length > 0
                text: step.flow.setupErrorText
                font.pixelSize: Theme.captionSize
                color: Theme.red
                wrapMode: Text.Wrap
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.Onboarding

// The onboarding sheet: a header with the step counter, "Skip for now" and the progress bar,
// the scrolling step, and a footer with "← Back" and the primary button. Tab goes through
// every control in reading order; Return presses a focused button, else the step's own
// action (see OnboardingController::pressDefaultButton). It closes only through the
// application state (finishing, skipping, or the flag set elsewhere), never by Escape or a
// click outside.
SheetFrame {
    id: sheet
    objectName: "onboardingSheet"

    signal sessionSelected(string sessionId)
    readonly property alias flow: onboardingFlow

    width: 650
    // At least the step's height and at most 740 points; within that, as tall as the step
    // needs, since this platform's fonts run wider than the ones the heights were made for.
    readonly property real fittedHeight: Math.min(
        740, parent ? parent.height : 740,
        Math.max(onboardingFlow.targetSheetHeight,
                 header.implicitHeight + stepContent.implicitHeight + footer.implicitHeight + 2))
    height: fittedHeight
    padding: 0
    closePolicy: Popup.NoAutoClose
    Component.onCompleted: open()

    Behavior on height {
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }

    OnboardingController {
        id: onboardingFlow
        appState: AppState
        onSelectSessionRequested: sessionId => sheet.sessionSelected(sessionId)
    }

    contentItem: FocusScope {
        id: keyScope
        focus: true
        // A field's Return comes up to here too; the step's own items go with the step, so
        // the keys come back here on every change of step.
        Keys.onReturnPressed: onboardingFlow.pressDefaultButton()
        Keys.onEnterPressed: onboardingFlow.pressDefaultButton()

        Connections {
            target: onboardingFlow
            function onStepChanged() { keyScope.forceActiveFocus() }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            OnboardingHeader {
                id: header
                Layout.fillWidth: true
                flow: onboardingFlow
            }
            Divider { Layout.fillWidth: true }

            ScrollView {
                id: stepArea
                objectName: "onboardingStepArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: availableWidth
                contentHeight: stepContent.implicitHeight

                FocusScroller { flickable: stepArea.contentItem }

                Item {
                    id: stepContent
                    width: stepArea.availableWidth
                    implicitHeight: (stepLoader.item ? stepLoader.item.implicitHeight : 0) + 48

                    Loader {
                        id: stepLoader
                        objectName: "onboardingStepLoader"
                        x: 28
                        y: 24
                        width: parent.width - 56
                        sourceComponent: {
                            switch (onboardingFlow.currentStep) {
                            case 1: return step1
                            case 2: return step2
                            case 3: return step3
                            case 4: return step4
                            case 5: return onboardingFlow.engineChoice === OnboardingController.Cloud ? step5Cloud : step5Local
                            default: return step6
                            }
                        }
                    }
                }
            }
            Divider { Layout.fillWidth: true }

            OnboardingFooter {
                id: footer
                Layout.fillWidth: true
                flow: onboardingFlow
            }
        }
    }

    Component { id: step1; OnboardingWelcomeStep { flow: onboardingFlow } }
    Component { id: step2; OnboardingCitationsStep { flow: onboardingFlow } }
    Component { id: step3; OnboardingMatterWallsStep { flow: onboardingFlow } }
    Component { id: step4; OnboardingEngineChoiceStep { flow: onboardingFlow } }
    Component { id: step5Local; OnboardingLocalSetupStep { flow: onboardingFlow } }
    Component { id: step5Cloud; OnboardingCloudSetupStep { flow: onboardingFlow } }
    Component { id: step6; OnboardingFirstMatterStep { flow: onboardingFlow } }
}

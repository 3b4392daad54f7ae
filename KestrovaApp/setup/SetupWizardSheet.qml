import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.Setup

// The setup wizard: header, the page for the setup state (model selection, progress or
// success) between two dividers, and the footer. Tab goes through the page's controls and
// the footer's buttons; Return presses a focused button, else the page's default button;
// Escape presses "Cancel". It closes only through the application state.
SheetFrame {
    id: sheet
    objectName: "setupWizardSheet"

    readonly property alias wizard: controller

    width: 580
    height: Math.min(controller.sheetHeight, 740, parent.height)
    padding: 0
    closePolicy: Popup.NoAutoClose
    Component.onCompleted: open()

    Behavior on height {
        NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
    }

    SetupWizardController {
        id: controller
        appState: AppState
    }

    contentItem: FocusScope {
        focus: true
        Keys.onReturnPressed: controller.pressReturn()
        Keys.onEnterPressed: controller.pressReturn()
        Keys.onEscapePressed: controller.pressEscape()

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            SetupWizardHeader {
                Layout.fillWidth: true
                wizard: controller
            }
            Divider { Layout.fillWidth: true }

            Loader {
                objectName: "setupWizardPage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: controller.page === SetupWizardController.Success ? successPage
                               : controller.page === SetupWizardController.Progress ? progressPage
                               : selectionPage
            }

            Divider { Layout.fillWidth: true }
            SetupWizardFooter {
                Layout.fillWidth: true
                wizard: controller
            }
        }
    }

    Component {
        id: selectionPage
        SetupModelSelectionPage { wizard: controller }
    }
    Component {
        id: progressPage
        SetupProgressPage { wizard: controller }
    }
    Component {
        id: successPage
        SetupSuccessPage { wizard: controller }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// The setup wizard: header, the page for the setup state (model selection, progress or
// success) between two dividers, and the footer. Return presses the page's default button,
// Escape presses "Cancel"; it closes only through the application state.
Popup {
    id: sheet
    objectName: "setupWizardSheet"

    readonly property alias wizard: controller

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.max(0, Math.round((parent.height - height) / 2))
    width: 580
    height: Math.min(controller.sheetHeight, 740, parent.height)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    Component.onCompleted: open()

    Behavior on height {
        NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
    }

    SetupWizardController {
        id: controller
        appState: AppState
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.18)
    }

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.width: 1
        border.color: Theme.divider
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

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

    readonly property alias wizard: wizard

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.max(0, Math.round((parent.height - height) / 2))
    width: 580
    height: Math.min(wizard.sheetHeight, 740, parent.height)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    Component.onCompleted: open()

    Behavior on height {
        NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
    }

    SetupWizardController {
        id: wizard
        appState: AppState
    }

    background: Rectangle {
        color: Theme.windowBackground
        radius: 10
        border.width: 1
        border.color: Theme.divider
    }

    contentItem: FocusScope {
        focus: true
        Keys.onReturnPressed: wizard.pressReturn()
        Keys.onEnterPressed: wizard.pressReturn()
        Keys.onEscapePressed: wizard.pressEscape()

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            SetupWizardHeader {
                Layout.fillWidth: true
                wizard: wizard
            }
            Divider { Layout.fillWidth: true }

            Loader {
                objectName: "setupWizardPage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: wizard.page === "success" ? successPage
                               : wizard.page === "progress" ? progressPage
                               : selectionPage
            }

            Divider { Layout.fillWidth: true }
            SetupWizardFooter {
                Layout.fillWidth: true
                wizard: wizard
            }
        }
    }

    Component {
        id: selectionPage
        SetupModelSelectionPage { wizard: wizard }
    }
    Component {
        id: progressPage
        SetupProgressPage { wizard: wizard }
    }
    Component {
        id: successPage
        SetupSuccessPage { wizard: wizard }
    }
}

import QtQuick
import Vantorel.State

// Presents the setup wizard over the window while the application state asks for it. Each
// presentation makes a new sheet, so the choice starts again at the recommended model.
Item {
    anchors.fill: parent

    Loader {
        objectName: "setupWizardLoader"
        active: AppState.isShowingSetupWizard
        sourceComponent: Component {
            Item {
                SetupWizardSheet {}
            }
        }
    }
}

import QtQuick
import Vantorel.State

// Presents the first-run onboarding over the window while the application state asks for it.
// Each presentation makes a new sheet, so its choices start again from the state of that
// moment; `sessionSelected` hands on the session of a Matter the sheet created.
Item {
    id: presenter

    signal sessionSelected(string sessionId)

    anchors.fill: parent

    Loader {
        objectName: "onboardingLoader"
        active: AppState.isShowingOnboarding
        sourceComponent: Component {
            Item {
                OnboardingSheet {
                    onSessionSelected: sessionId => presenter.sessionSelected(sessionId)
                }
            }
        }
    }
}

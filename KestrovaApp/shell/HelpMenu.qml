import QtQuick
import QtQuick.Controls
import Vantorel.State

// The Help menu of a chat window's menu bar: the welcome tour, the update check, the
// diagnostics export, the legal texts, and "About Vantorel" last (Linux has no application
// menu to hold it). Every item acts through AppState; the export's save panel is the menu's own.
// Its items are made when it first opens.
AppMenu {
    id: menu
    objectName: "helpMenu"
    title: "&Help"
    entries: [welcomeTour, "-", checkForUpdates, "-", exportDiagnostics, "-", privacyPolicy,
              termsOfUse, "-", about]

    Component {
        id: welcomeTour
        MenuItem {
            objectName: "welcomeTourItem"
            text: "Welcome Tour..."
            // One sheet at a time, as at launch: a sheet showing keeps the tour from opening
            // over it.
            onTriggered: {
                if (!AppState.isShowingSetupWizard && AppState.activeCommercialSheet === SheetTab.None) {
                    AppState.isShowingOnboarding = true
                }
            }
        }
    }
    Component {
        id: checkForUpdates
        MenuItem {
            objectName: "checkForUpdatesItem"
            text: "Check for Updates..."
            onTriggered: {
                AppState.activeCommercialSheet = SheetTab.Updates
                AppState.checkForUpdates("")
            }
        }
    }
    Component {
        id: exportDiagnostics
        MenuItem {
            objectName: "exportDiagnosticsItem"
            text: "Export Diagnostics Bundle..."
            onTriggered: menu.saveDialog.begin()
        }
    }
    Component {
        id: privacyPolicy
        MenuItem {
            objectName: "privacyPolicyItem"
            text: "Privacy Policy"
            onTriggered: AppState.activeCommercialSheet = SheetTab.Privacy
        }
    }
    Component {
        id: termsOfUse
        MenuItem {
            objectName: "termsOfUseItem"
            text: "Terms of Use"
            onTriggered: AppState.activeCommercialSheet = SheetTab.Terms
        }
    }
    Component {
        id: about
        MenuItem {
            objectName: "aboutItem"
            text: "About Vantorel"
            onTriggered: AppState.activeCommercialSheet = SheetTab.Updates
        }
    }

    // The export's own save panel (a property: a menu's contents are its items).
    readonly property DiagnosticsSaveDialog saveDialog: DiagnosticsSaveDialog {
        objectName: "helpMenuSaveDialog"
        // A menu is no item: the panel opens over the window the menu belongs to.
        parent: menu.parent && menu.parent.Window.window ? menu.parent.Window.window.contentItem : null
    }
}

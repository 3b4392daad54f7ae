import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.Viewer
import Vantorel.Setup
import Vantorel.Onboarding
import Vantorel.MainWindow

// One chat window: sidebar, chat pane and document pane side by side; files dropped anywhere
// on it, or picked in the sidebar, are imported into its chat.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    required property MainWindowController controller

    // Names its chat, so windows can be told apart in the task switcher.
    title: controller.activeSession.title !== undefined
           ? controller.activeSession.title + " - Vantorel" : "Vantorel"
    width: 1280
    height: 800
    // The three columns' least widths and their two handles; never below 1020.
    minimumWidth: Math.max(1020, 245 + 400 + 380 + 2 * 6)
    minimumHeight: 660
    color: Theme.windowBackground

    Component.onCompleted: controller.resolveInitialWindowSession()

    menuBar: AppMenuBar {
        controller: window.controller
        window: window
    }

    // Sheets, panels and the window's columns are made after the window itself: the columns
    // over a few event-loop turns (the scene shows the window once they are there), the sheets
    // and panels when first shown, so a large library never holds the main thread for long.
    readonly property bool contentReady: columnsLoader.status === Loader.Ready

    Loader {
        id: columnsLoader
        anchors.fill: parent
        asynchronous: true
        sourceComponent: Component {
            SplitView {
                id: columns
                objectName: "columns"
                orientation: Qt.Horizontal

                Sidebar {
                    objectName: "sidebar"
                    visible: window.controller.viewState.isSidebarVisible
                    SplitView.minimumWidth: 245
                    SplitView.preferredWidth: 265
                    controller: window.controller
                    onPickFilesRequested: {
                        window.controller.prepareFileImporter()
                        filePicker.open()
                    }
                    onPickFolderRequested: {
                        window.controller.prepareFileImporter()
                        folderPicker.open()
                    }
                    onPromptSettingsRequested: window.controller.viewState.isShowingPromptSettings = true
                    onExportRequested: sessionId => window.exportChat(sessionId)
                }
                ChatPane {
                    objectName: "chatPane"
                    SplitView.minimumWidth: 400
                    SplitView.preferredWidth: 450
                    SplitView.fillWidth: true
                    controller: window.controller
                    onExportRequested: window.exportChat(window.controller.activeSessionId)
                    onUploadRequested: {
                        window.controller.prepareFileImporter()
                        filePicker.open()
                    }
                }
                DocumentSplitView {
                    objectName: "documentPane"
                    SplitView.minimumWidth: 380
                    SplitView.preferredWidth: 400
                    windowState: window.controller.viewState
                }
            }
        }
    }

    DropArea {
        id: dropTarget
        objectName: "dropTarget"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            if (window.controller.handleDrop(drop.urls, drop.hasText ? drop.text : "")) {
                drop.acceptProposedAction()
            }
        }
    }

    DropOverlay {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: dropTarget.containsDrag
    }

    Loader {
        active: window.controller.matterAlerts.isShowingNewMatterAlert
        sourceComponent: Component {
            Item {
                MatterAlertDialog {
                    objectName: "newMatterAlert"
                    readonly property var alerts: window.controller.matterAlerts
                    title: "New Matter Workspace"
                    message: "Documents and chats inside a Matter are strictly isolated from all other Matters."
                    placeholder: "e.g. Smith v. Acme Corp (2025)"
                    confirmText: "Create"
                    shown: alerts.isShowingNewMatterAlert
                    draft: alerts.matterNameDraft
                    onDraftEdited: text => alerts.matterNameDraft = text
                    onConfirmed: alerts.create()
                    onCancelled: alerts.cancel()
                    Component.onCompleted: open()
                }
            }
        }
    }
    Loader {
        active: window.controller.matterAlerts.isShowingRenameMatterAlert
        sourceComponent: Component {
            Item {
                MatterAlertDialog {
                    objectName: "renameMatterAlert"
                    readonly property var alerts: window.controller.matterAlerts
                    title: "Rename Matter"
                    placeholder: "Matter name"
                    confirmText: "Save"
                    shown: alerts.isShowingRenameMatterAlert
                    draft: alerts.matterNameDraft
                    onDraftEdited: text => alerts.matterNameDraft = text
                    onConfirmed: alerts.save()
                    onCancelled: alerts.cancel()
                    Component.onCompleted: open()
                }
            }
        }
    }

    // Updates, privacy policy and terms of use, while AppState names a tab.
    Loader {
        active: AppState.activeCommercialSheet !== SheetTab.None
        sourceComponent: Component {
            Item {
                InformationSheet {}
            }
        }
    }
    SetupWizardPresenter {}
    Loader {
        active: window.controller.viewState.isShowingPromptSettings
        sourceComponent: Component {
            Item {
                PromptSettingsSheet {
                    viewState: window.controller.viewState
                }
            }
        }
    }
    OnboardingPresenter {
        objectName: "onboardingPresenter"
        onSessionSelected: sessionId => window.controller.switchToSession(sessionId)
    }

    FileDialog {
        id: filePicker
        objectName: "filePicker"
        title: "Import Files"
        fileMode: FileDialog.OpenFiles
        nameFilters: window.controller.importNameFilters
        onAccepted: window.controller.fileImporterAccepted(selectedFiles)
        onRejected: window.controller.fileImporterCancelled()
    }
    // The export panel, made when first asked for and kept for the window's later exports.
    function exportChat(sessionId) {
        exportLoader.active = true
        exportLoader.item.dialog.openFor(sessionId)
    }
    Loader {
        id: exportLoader
        active: false
        sourceComponent: Component {
            Item {
                readonly property alias dialog: exportDialog
                ChatExportDialog {
                    id: exportDialog
                    objectName: "exportDialog"
                    controller: window.controller
                }
            }
        }
    }
    FolderDialog {
        id: folderPicker
        title: "Import Folder"
        onAccepted: window.controller.fileImporterAccepted([selectedFolder])
        onRejected: window.controller.fileImporterCancelled()
    }
}

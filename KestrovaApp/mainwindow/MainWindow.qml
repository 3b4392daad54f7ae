import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vantorel

// One chat window: sidebar, chat pane and document pane side by side; files dropped anywhere
// on it, or picked with "Files..." / "Folder...", are imported into its chat.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    required property MainWindowController controller

    title: "Vantorel"
    width: 1280
    height: 800
    minimumWidth: 1020
    minimumHeight: 660
    color: Theme.windowBackground

    Component.onCompleted: controller.resolveInitialWindowSession()

    SplitView {
        id: columns
        objectName: "columns"
        anchors.fill: parent
        orientation: Qt.Horizontal

        Sidebar {
            objectName: "sidebar"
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
        }
        ChatPane {
            objectName: "chatPane"
            SplitView.minimumWidth: 400
            SplitView.preferredWidth: 450
            SplitView.fillWidth: true
            controller: window.controller
        }
        DocumentSplitView {
            objectName: "documentPane"
            SplitView.minimumWidth: 280
            SplitView.preferredWidth: 360
            windowState: window.controller.viewState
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
    }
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
    }

    SetupWizardPresenter {}
    OnboardingPresenter {
        objectName: "onboardingPresenter"
        onSessionSelected: sessionId => window.controller.switchToSession(sessionId)
    }

    FileDialog {
        id: filePicker
        title: "Import Files"
        fileMode: FileDialog.OpenFiles
        nameFilters: window.controller.importNameFilters
        onAccepted: window.controller.fileImporterAccepted(selectedFiles)
        onRejected: window.controller.fileImporterCancelled()
    }
    FolderDialog {
        id: folderPicker
        title: "Import Folder"
        onAccepted: window.controller.fileImporterAccepted([selectedFolder])
        onRejected: window.controller.fileImporterCancelled()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The middle column: header, banners, transcript, the held-request card and the input bar.
Rectangle {
    id: pane

    required property MainWindowController controller
    readonly property var sessionState: controller.sessionState
    readonly property bool hasPendingRequest: sessionState !== null && sessionState.hasPendingPreflight
    signal exportRequested()
    signal promptSettingsRequested()
    // An upload button of the document choice: the window opens its file importer for the chat.
    signal uploadRequested()

    color: Theme.windowBackground

    Connections {
        target: pane.controller
        function onFocusInputRequested() { inputBar.focusInput() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatHeader {
            Layout.fillWidth: true
            controller: pane.controller
            hasMessages: transcript.count > 0
            onExportRequested: pane.exportRequested()
            onPromptSettingsRequested: pane.promptSettingsRequested()
        }

        Divider { Layout.fillWidth: true; visible: errorBanner.visible }
        MessageBanner {
            id: errorBanner
            objectName: "errorBanner"
            Layout.fillWidth: true
            visible: AppState.errorMessage.length > 0
            message: AppState.errorMessage
            iconName: "exclamationmark.triangle.fill"
            tint: Theme.red
            textColor: Theme.red
            dismissHelp: "Dismiss error"
            onDismissed: AppState.errorMessage = ""
        }
        Divider { Layout.fillWidth: true; visible: statusBanner.visible }
        MessageBanner {
            id: statusBanner
            objectName: "statusBanner"
            Layout.fillWidth: true
            visible: AppState.statusMessage.length > 0
            message: AppState.statusMessage
            iconName: "info.circle.fill"
            tint: Theme.blue
            textColor: Theme.primaryText
            dismissHelp: "Dismiss status"
            onDismissed: AppState.statusMessage = ""
        }

        Divider { Layout.fillWidth: true }
        AttachedDocumentsBar {
            objectName: "attachedDocumentsBar"
            Layout.fillWidth: true
            choice: pane.controller.documentChoice
            onUploadRequested: pane.uploadRequested()
        }

        Divider { Layout.fillWidth: true }
        Transcript {
            id: transcript
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: pane.controller
            onUploadRequested: pane.uploadRequested()
            pendingRequestId: pane.hasPendingRequest ? pane.sessionState.pendingPreflight.id : ""
        }

        Divider { Layout.fillWidth: true; visible: pane.hasPendingRequest }
        Rectangle {
            visible: pane.hasPendingRequest
            Layout.fillWidth: true
            Layout.preferredHeight: card.implicitHeight + 20
            color: Qt.rgba(Theme.controlBackground.r, Theme.controlBackground.g,
                           Theme.controlBackground.b, 0.6)
            PreflightCard {
                id: card
                objectName: "preflightCard"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                // A window without a chat keeps the card's last (hidden) request.
                Binding on pending {
                    when: pane.sessionState !== null
                    value: pane.sessionState.pendingPreflight
                }
                isBlockedByStrictLocalMode: pane.hasPendingRequest
                                            && pending.estimate.isCloudRequest
                                            && AppState.isActiveCloudEndpointBlockedByStrictLocalMode
                onChangeMode: mode => pane.controller.changePendingMode(mode)
                onChangeManualCap: tokens => pane.controller.changePendingManualCap(tokens)
                onToggleThinking: enabled => pane.controller.togglePendingThinking(enabled)
                onCancel: pane.controller.cancelPending()
                onRunWithoutThinking: pane.controller.runPending(true)
                onRun: pane.controller.runPending(false)
            }
        }

        Divider { Layout.fillWidth: true }
        ChatInputBar {
            id: inputBar
            Layout.fillWidth: true
            controller: pane.controller
        }
    }
}

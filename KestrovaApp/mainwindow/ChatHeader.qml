import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The chat pane's header: the session's title and model, and the Export, New Window and
// Prompt & Engine buttons.
Rectangle {
    id: header

    required property MainWindowController controller
    property bool hasMessages: false
    signal exportRequested()
    signal promptSettingsRequested()

    implicitHeight: row.implicitHeight + 20
    color: Theme.controlBackground

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            PlainLabel {
                objectName: "sessionTitle"
                Layout.fillWidth: true
                text: header.controller.activeSession.id !== ""
                      ? header.controller.activeSession.title : "Vantorel Chat"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
            }
            PlainLabel {
                objectName: "modelIdentifier"
                Layout.fillWidth: true
                // Re-read whenever the engine configuration changes. The settings are used, not
                // only read: the compiled binding drops a read whose value goes nowhere, and
                // with it the dependency.
                text: {
                    const watched = [AppState.selectedEngineType, AppState.activeOllamaModelTag,
                                     AppState.cloud.modelId];
                    return watched.length > 0 ? AppState.currentModelIdentifier() : "";
                }
                elide: Text.ElideRight
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
            }
        }
        IconCaptionButton {
            objectName: "exportButton"
            text: "Export"
            iconName: "square.and.arrow.up"
            help: "Export chat as Markdown (.md)"
            enabled: header.controller.activeSession.id !== "" && header.hasMessages
            onClicked: header.exportRequested()
        }
        IconCaptionButton {
            objectName: "newWindowButton"
            iconName: "macwindow.badge.plus"
            help: "Open a new independent chat window"
            onClicked: header.controller.openNewWindow()
        }
        IconCaptionButton {
            objectName: "promptSettingsButton"
            text: "Prompt & Engine"
            iconName: "slider.horizontal.3"
            help: "Configure inference engine and custom system prompt"
            onClicked: {
                header.controller.viewState.isShowingPromptSettings = true
                header.promptSettingsRequested()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.Viewer
import Vantorel.MainWindow

// "Inference Engine": the engine picker, its help line, the local model row (Embedded and
// Ollama) and the cloud settings (Cloud / API).
ColumnLayout {
    id: section
    objectName: "engineSection"

    required property WindowViewState viewState
    readonly property string engine: AppState.engineTypes[AppState.selectedEngineType]
    readonly property var localModels: PromptSettingsOptions.localModelChoices(AppState.installedOllamaModels)

    spacing: 8

    PlainLabel {
        text: "Inference Engine"
        font.pixelSize: Theme.subheadlineSize
        font.weight: Font.DemiBold
    }
    PromptSettingsSegments {
        objectName: "enginePicker"
        choices: AppState.engineTypes
        current: section.engine
        onPicked: choice => AppState.setEngine(AppState.engineTypes.indexOf(choice))
    }
    PlainLabel {
        objectName: "engineHelpLine"
        Layout.fillWidth: true
        text: PromptSettingsOptions.engineHelpText(AppState.selectedEngineType)
        font.pixelSize: Theme.captionSize
        wrapMode: Text.WordWrap
    }
    RowLayout {
        objectName: "localModelRow"
        Layout.topMargin: 2
        visible: PromptSettingsOptions.showsLocalModelRow(AppState.selectedEngineType)
        spacing: 12
        PromptSettingsPicker {
            pickerName: "activeModelPicker"
            visible: section.localModels.length > 0
            title: "Active Model"
            entries: section.localModels
            current: AppState.activeOllamaModelTag
            onPicked: value => AppState.setEngine(AppState.selectedEngineType, value)
        }
        Button {
            objectName: "setupModelsButton"
            text: "Setup / Download Models..."
            icon.source: "qrc:/Vantorel/icons/sparkles.svg"
            icon.width: 12
            icon.height: 12
            font.pixelSize: Theme.captionSize
            onClicked: {
                section.viewState.isShowingPromptSettings = false
                AppState.isShowingSetupWizard = true
            }
        }
    }
    PromptSettingsCloudSection {
        Layout.fillWidth: true
        visible: PromptSettingsOptions.showsCloudSection(AppState.selectedEngineType)
    }
}

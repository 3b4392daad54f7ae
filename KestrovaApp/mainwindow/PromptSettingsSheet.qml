import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.Viewer

// The "Inference & Prompt Settings" sheet of one window, shown while its view state says so.
// Every control reads and writes AppState; Return anywhere but in the prompt editor (and the
// key field, which saves) is "Done".
SheetFrame {
    id: sheet
    objectName: "promptSettingsSheet"

    required property WindowViewState viewState

    width: Math.max(580, Math.min(660, parent ? parent.width - 40 : 660))
    height: Math.max(540, Math.min(640, parent ? parent.height - 40 : 640))
    padding: 20
    fill: Theme.controlBackground
    closePolicy: Popup.CloseOnEscape
    visible: viewState.isShowingPromptSettings
    onClosed: viewState.isShowingPromptSettings = false

    function done() {
        sheet.viewState.isShowingPromptSettings = false
    }

    contentItem: ColumnLayout {
        objectName: "promptSettingsContent"
        spacing: 14
        focus: true
        Keys.onReturnPressed: sheet.done()
        Keys.onEnterPressed: sheet.done()

        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                text: "Inference & Prompt Settings"
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            ProminentButton {
                objectName: "promptSettingsDone"
                text: "Done"
                font.pixelSize: Theme.bodySize
                onClicked: sheet.done()
            }
        }

        ScrollView {
            id: scroll
            objectName: "promptSettingsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 16

                PromptSettingsStrictLocal { Layout.fillWidth: true }
                Divider { Layout.fillWidth: true }
                PromptSettingsEngineSection {
                    Layout.fillWidth: true
                    viewState: sheet.viewState
                }
                Divider { Layout.fillWidth: true }
                PromptSettingsBudgetSection { Layout.fillWidth: true }
                Divider { Layout.fillWidth: true }
                PromptSettingsPromptSection { Layout.fillWidth: true }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The cloud provider settings: the Strict Local Mode block banner, provider, base URL, the
// API key (kept only in the system keyring), model id with the fetched list, and the status.
ColumnLayout {
    id: section
    objectName: "cloudSection"

    readonly property string provider: AppState.cloud.provider
    readonly property bool blocked: AppState.isActiveCloudEndpointBlockedByStrictLocalMode

    spacing: 8

    Rectangle {
        objectName: "strictLocalBlockBanner"
        Layout.fillWidth: true
        visible: section.blocked
        implicitHeight: bannerRow.implicitHeight + 20
        radius: 8
        color: Qt.rgba(Theme.orange.r, Theme.orange.g, Theme.orange.b, 0.14)
        RowLayout {
            id: bannerRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            Icon {
                name: "exclamationmark.shield.fill"
                color: Theme.orange
                size: 14
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Strict Local Mode is ON — external cloud requests are blocked."
                font.pixelSize: Theme.captionSize
                wrapMode: Text.WordWrap
            }
            ProminentButton {
                objectName: "disableStrictLocalButton"
                text: "Disable"
                tint: Theme.orange
                font.pixelSize: Theme.captionSize
                onClicked: AppState.disableStrictLocalModeForCloud()
            }
        }
    }

    PromptSettingsPicker {
        Layout.topMargin: 4
        pickerName: "providerPicker"
        title: "Provider"
        entries: PromptSettingsOptions.cloudProviders()
        current: section.provider
        onPicked: value => AppState.selectCloudProvider(value)
    }

    PromptSettingsFieldLabel { text: "Base URL"; color: Theme.secondaryText }
    TextField {
        objectName: "baseURLField"
        Layout.fillWidth: true
        text: AppState.cloud.baseURL
        placeholderText: PromptSettingsOptions.baseURLPlaceholder(section.provider)
        font.family: "monospace"
        font.pixelSize: Theme.captionSize
        onTextEdited: AppState.updateCloudConfig(text, undefined)
    }

    PromptSettingsFieldLabel { text: "API Key (stored in the system keyring)" }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            id: keyField
            objectName: "apiKeyField"
            Layout.fillWidth: true
            text: AppState.cloud.apiKeyInput
            echoMode: TextInput.Password
            placeholderText: PromptSettingsOptions.apiKeyPlaceholder(section.provider)
            font.family: "monospace"
            font.pixelSize: Theme.captionSize
            onTextEdited: AppState.cloud.apiKeyInput = text
            // Return saves the key here; it is not the sheet's "Done".
            function saveOnReturn(event) {
                if (!AppState.cloud.isKeyCallPending)
                    AppState.saveCloudAPIKey(keyField.text)
                event.accepted = true
            }
            Keys.onReturnPressed: event => saveOnReturn(event)
            Keys.onEnterPressed: event => saveOnReturn(event)
        }
        ProminentButton {
            objectName: "saveKeyButton"
            text: "Save Key"
            font.pixelSize: Theme.captionSize
            enabled: !AppState.cloud.isKeyCallPending
            onClicked: AppState.saveCloudAPIKey(keyField.text)
        }
        Button {
            objectName: "clearKeyButton"
            text: "Clear"
            font.pixelSize: Theme.captionSize
            enabled: !AppState.cloud.isKeyCallPending
            onClicked: AppState.clearCloudAPIKey()
        }
    }

    PromptSettingsFieldLabel { text: "Model ID" }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "modelIdField"
            Layout.fillWidth: true
            text: AppState.cloud.modelId
            placeholderText: "e.g. gpt-4o"
            font.family: "monospace"
            font.pixelSize: Theme.captionSize
            onTextEdited: AppState.updateCloudConfig(undefined, text)
        }
        Button {
            id: selectButton
            objectName: "selectModelButton"
            visible: AppState.cloud.fetchedModels.length > 0
            text: "Select"
            icon.source: "qrc:/Vantorel/icons/chevron.down.circle.svg"
            icon.width: 12
            icon.height: 12
            font.pixelSize: Theme.captionSize
            onClicked: modelMenu.popup(selectButton, 0, selectButton.height)
            Menu {
                id: modelMenu
                objectName: "fetchedModelsMenu"
                Repeater {
                    model: AppState.cloud.fetchedModels
                    // Model names come from the provider: shown as plain text.
                    AppMenuItem {
                        required property string modelData
                        text: modelData
                        onTriggered: AppState.updateCloudConfig(undefined, modelData)
                    }
                }
            }
        }
        Button {
            objectName: "fetchModelsButton"
            enabled: !AppState.cloud.isFetchingModels && !section.blocked
            font.pixelSize: Theme.captionSize
            Layout.minimumWidth: 104
            text: AppState.cloud.isFetchingModels ? "" : "Fetch Models"
            icon.source: AppState.cloud.isFetchingModels ? "" : "qrc:/Vantorel/icons/arrow.clockwise.svg"
            icon.width: 12
            icon.height: 12
            onClicked: AppState.fetchCloudModels()
            LowRateBusyIndicator {
                objectName: "fetchingIndicator"
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: AppState.cloud.isFetchingModels
                running: visible
            }
        }
    }

    PlainLabel {
        objectName: "cloudStatusLine"
        Layout.fillWidth: true
        visible: AppState.cloud.statusMessage.length > 0
        text: AppState.cloud.statusMessage
        font.pixelSize: Theme.caption2Size
        color: PromptSettingsOptions.isFailureStatus(text) ? Theme.red : Theme.secondaryText
        wrapMode: Text.WordWrap
    }
    PlainLabel {
        Layout.fillWidth: true
        text: "Document parsing and 384-dim vector indexing stay strictly on-device. Only retrieved excerpts and your prompt are sent to the API."
        font.pixelSize: Theme.caption2Size
        color: Theme.secondaryText
        wrapMode: Text.WordWrap
    }
}

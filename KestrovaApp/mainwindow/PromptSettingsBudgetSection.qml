import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// "Reasoning & Token Budget": thinking, the output budget, the pre-flight gate, cloud
// confirmation and masking.
ColumnLayout {
    id: section
    objectName: "budgetSection"

    readonly property bool isManual: AppState.tokenBudgetMode === Modes.ManualCap

    spacing: 10

    PlainLabel {
        text: "Reasoning & Token Budget"
        font.pixelSize: Theme.subheadlineSize
        font.weight: Font.DemiBold
    }
    PromptSettingsSwitchRow {
        Layout.fillWidth: true
        switchName: "thinkingSwitch"
        title: "Show Model Thinking Process"
        detail: "On: Streams live chain-of-thought reasoning across supported local and cloud models. Off: Faster direct answers."
        checked: AppState.enableThinking
        onToggled: value => AppState.enableThinking = value
    }
    PromptSettingsSegments {
        objectName: "budgetModePicker"
        title: "Token Budget Mode"
        choices: AppState.tokenBudgetModeLabels
        current: AppState.tokenBudgetModeLabels[AppState.tokenBudgetMode]
        onPicked: choice => AppState.tokenBudgetMode = AppState.tokenBudgetModeLabels.indexOf(choice)
    }
    PromptSettingsPicker {
        pickerName: "manualMaxOutputPicker"
        visible: section.isManual
        title: "Manual Max Output"
        entries: PromptSettingsOptions.budgetOptions(Modes.ManualCap, AppState.manualMaxOutputTokens)
        current: AppState.manualMaxOutputTokens
        onPicked: value => AppState.manualMaxOutputTokens = value
    }
    PromptSettingsPicker {
        pickerName: "elasticCeilingPicker"
        visible: !section.isManual
        title: "Elastic Ceiling"
        entries: PromptSettingsOptions.budgetOptions(Modes.AutoElastic, AppState.elasticCeilingTokens)
        current: AppState.elasticCeilingTokens
        onPicked: value => AppState.elasticCeilingTokens = value
    }
    PromptSettingsPicker {
        pickerName: "preflightGatePicker"
        title: "Pre-Flight Confirmation Gate"
        entries: PromptSettingsOptions.thresholdOptions()
        current: AppState.preflightThreshold
        onPicked: value => AppState.preflightThreshold = value
    }
    PromptSettingsSwitchRow {
        Layout.fillWidth: true
        switchName: "confirmCloudSwitch"
        title: "Always Confirm Cloud API Requests"
        detail: "Pause for confirmation before sending retrieved document excerpts to an external API."
        warning: AppState.isStrictLocalMode ? "Strict Local Mode blocks external cloud endpoints." : ""
        checked: AppState.confirmCloudRequests
        onToggled: value => AppState.confirmCloudRequests = value
    }
    PromptSettingsSwitchRow {
        Layout.fillWidth: true
        switchName: "maskingSwitch"
        title: "Mask Sensitive PII Before Cloud Upload"
        detail: "Locally replaces names, emails, phones, addresses, SSNs, cards, and API keys with placeholders like [PERSON_1], then restores them on arrival."
        checked: AppState.obfuscateCloudPII
        onToggled: value => AppState.obfuscateCloudPII = value
    }
}

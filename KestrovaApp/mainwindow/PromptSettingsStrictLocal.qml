import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State

// The sheet's Strict Local Mode switch.
PromptSettingsSwitchRow {
    objectName: "strictLocalModeRow"
    switchName: "strictLocalModeSwitch"
    title: "Strict Local Mode"
    titleSize: Theme.subheadlineSize
    titleWeight: Font.DemiBold
    detail: "When ON, all external network requests are blocked; document parsing, vectors, and inference stay strictly on-device."
    checked: AppState.isStrictLocalMode
    onToggled: value => AppState.setStrictLocalMode(value)
}

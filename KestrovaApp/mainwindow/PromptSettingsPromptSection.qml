import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State

// "System Prompt": the editor of the prompt the next question is assembled with. Return in
// the editor inserts a line break; the editor takes the key, so it never reaches "Done".
ColumnLayout {
    id: section
    objectName: "promptSection"

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        PlainLabel {
            text: "System Prompt"
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        LinkButton {
            objectName: "resetPromptButton"
            text: "Reset to Default"
            onClicked: AppState.resetSystemPrompt()
        }
    }
    PlainLabel {
        Layout.fillWidth: true
        text: "Instructions for the model. Enforces query-focused synthesis without verbatim document regurgitation."
        font.pixelSize: Theme.captionSize
        color: Theme.secondaryText
        wrapMode: Text.WordWrap
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: 160
        background: Rectangle {
            color: Theme.textBackground
            radius: 6
            border.width: 1
            border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.2)
        }
        TextArea {
            objectName: "systemPromptEditor"
            Accessible.name: "System Prompt"
            text: AppState.customSystemPrompt
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.family: "monospace"
            font.pixelSize: Theme.bodySize
            padding: 8
            background: null
            onTextChanged: if (text !== AppState.customSystemPrompt) AppState.customSystemPrompt = text
        }
    }
}

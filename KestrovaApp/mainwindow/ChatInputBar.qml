import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The question field with its send button, which becomes a stop button while the session's
// answer is being generated.
Rectangle {
    id: bar

    required property MainWindowController controller
    // The field takes the keys only while no sheet or dialog shows over the window: forcing
    // the focus under a modal sheet would send the user's typing behind it.
    function focusInput() {
        if (!sheetShowing())
            field.forceActiveFocus()
    }
    function sheetShowing() {
        const overlay = bar.Overlay.overlay
        if (!overlay)
            return false
        for (let i = 0; i < overlay.children.length; ++i) {
            if (overlay.children[i].visible)
                return true
        }
        return false
    }

    // The launch sheets may open before the field exists; once they close, the keys come to
    // the field, as they would have had it been there first.
    Connections {
        target: AppState
        function onIsShowingOnboardingChanged() {
            if (!AppState.isShowingOnboarding)
                Qt.callLater(bar.focusInput)
        }
        function onIsShowingSetupWizardChanged() {
            if (!AppState.isShowingSetupWizard)
                Qt.callLater(bar.focusInput)
        }
    }

    implicitHeight: row.implicitHeight + 24
    color: Theme.controlBackground

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        TextField {
            id: field
            objectName: "inputField"
            Layout.fillWidth: true
            // The hint is drawn by the Text below, so the field has no placeholder of its own
            // to be named by.
            Accessible.name: bar.controller.inputPlaceholder
            text: bar.controller.inputText
            onTextEdited: bar.controller.inputText = text
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8
            font.pixelSize: Theme.bodySize
            color: Theme.primaryText
            background: Rectangle {
                radius: 8
                color: Theme.textBackground
                border.color: field.activeFocus
                              ? Theme.accent
                              : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                        Theme.secondaryText.b, 0.2)
                border.width: field.activeFocus ? 1.5 : 1
            }
            onAccepted: if (bar.controller.canSubmit) bar.controller.submitMessage()
            // The caret blinks on the display beat, so while an answer streams it is drawn in
            // the frames that show the new text.
            cursorDelegate: BlinkingCaret { input: field }
            // The window's columns are made in slices, so a sheet may have opened (and taken
            // the keys) before this field exists: it then keeps them.
            Component.onCompleted: bar.focusInput()

            // The field's own placeholder may render markup, and this one carries a file's
            // title: plain text instead.
            Text {
                objectName: "inputPlaceholder"
                anchors.fill: parent
                // Over the caret, as over the field's own.
                z: 1
                leftPadding: field.leftPadding
                rightPadding: field.rightPadding
                verticalAlignment: Text.AlignVCenter
                visible: field.length === 0 && field.preeditText.length === 0
                text: bar.controller.inputPlaceholder
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: field.font
                color: Theme.secondaryText
            }
        }

        ToolButton {
            objectName: "stopButton"
            visible: bar.controller.isGenerating
            padding: 0
            background: null
            contentItem: Icon { name: "stop.circle.fill"; size: 24; color: Theme.red }
            Accessible.name: "Stop generating"
            ToolTip.visible: hovered
            ToolTip.text: "Stop generating"
            onClicked: bar.controller.stopGeneration()
        }
        ToolButton {
            objectName: "sendButton"
            visible: !bar.controller.isGenerating
            enabled: bar.controller.canSubmit
            padding: 0
            background: null
            contentItem: Icon {
                name: "arrow.up.circle.fill"
                size: 24
                color: bar.controller.canSubmit
                       ? Theme.accent
                       : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                 Theme.secondaryText.b, 0.5)
            }
            Accessible.name: "Send message"
            ToolTip.visible: hovered
            ToolTip.text: "Send message (Return)"
            onClicked: bar.controller.submitMessage()
        }
    }
}

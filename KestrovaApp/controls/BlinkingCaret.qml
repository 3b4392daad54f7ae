import QtQuick
import Vantorel.Controls

// A text field's caret (its cursorDelegate) drawn as the field's own would be, blinking on the
// application's display beat instead of on a timer of its own: while an answer streams, its
// blink goes into the frames that show the new text instead of into frames of its own.
Rectangle {
    id: caret
    objectName: "blinkingCaret"

    // The text input drawing this caret, which shows it while it has the keys.
    required property TextInput input
    readonly property bool blinking: input.cursorVisible && !input.readOnly
    // Whether this caret is among the beat's count, so it adds and removes itself once.
    property bool counted: false

    function recount() {
        if (blinking !== counted) {
            DisplayBeat.addBlinkingCarets(blinking ? 1 : -1)
            counted = blinking
        }
    }

    width: input.cursorRectangle.width
    color: input.color
    visible: blinking && DisplayBeat.caretShown

    onBlinkingChanged: recount()
    Component.onCompleted: recount()
    Component.onDestruction: if (counted) DisplayBeat.addBlinkingCarets(-1)

    // A caret that moves shows at once, as the field's own does.
    Connections {
        target: caret.input
        function onCursorPositionChanged() { DisplayBeat.restartCaretBlink() }
    }
}

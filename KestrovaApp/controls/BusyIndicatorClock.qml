pragma Singleton
import QtQuick
import Vantorel.Controls

// The busy indicators' side of the application's one display beat: a step eight times a second,
// and only while at least one indicator is turning. Sharing the beat puts all the indicators,
// an import's finished files and a streamed answer's text into the same frames: each frame
// redraws the whole window, and under a software renderer that costs more than the work the
// indicators report on.
QtObject {
    // The indicators of this QML engine turning now; each adds itself while it runs and is shown.
    property int turning: 0
    // Counts up by one each beat, 0 to 7; an indicator's angle is the step times its step angle.
    readonly property int step: DisplayBeat.step

    // What this engine has counted in at the beat, so that it counts out exactly that.
    property int reported: 0

    onTurningChanged: {
        DisplayBeat.addTurningIndicators(turning - reported)
        reported = turning
    }
    Component.onDestruction: DisplayBeat.addTurningIndicators(-reported)
}

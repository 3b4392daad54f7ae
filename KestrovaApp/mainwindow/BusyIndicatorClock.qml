pragma Singleton
import QtQuick

// The one beat every busy indicator of the application turns to: a step eight times a second,
// and only while at least one indicator is turning. Sharing it puts all of them into the same
// frames: each frame redraws the whole window, and under a software renderer that costs more
// than the work the indicators report on.
QtObject {
    // The indicators turning now; each adds itself while it runs and is shown.
    property int turning: 0
    // Counts up by one each beat; an indicator's angle is the step times its step angle.
    property int step: 0

    readonly property Timer beat: Timer {
        interval: 125
        repeat: true
        running: turning > 0
        onTriggered: step = (step + 1) % 8
    }
}

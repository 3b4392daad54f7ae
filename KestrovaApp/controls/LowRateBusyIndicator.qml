import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Fusion.impl

// The style's busy indicator, turned by the shared clock in eighth turns (one turn a second, as
// the style's own) instead of by an animation at the display's full frame rate, and only while
// it runs and is shown.
T.BusyIndicator {
    id: control

    readonly property bool turning: running && visible
    // Whether this indicator is among the clock's count, so it adds and removes itself once.
    property bool counted: false

    function recount() {
        if (turning !== counted) {
            BusyIndicatorClock.turning += turning ? 1 : -1
            counted = turning
        }
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6

    onTurningChanged: recount()
    Component.onCompleted: recount()
    Component.onDestruction: if (counted) BusyIndicatorClock.turning -= 1

    contentItem: BusyIndicatorImpl {
        implicitWidth: 28
        implicitHeight: 28
        color: control.palette.text
        running: control.running
        opacity: control.running ? 1 : 0
        rotation: control.turning ? BusyIndicatorClock.step * 45 : 0
    }
}

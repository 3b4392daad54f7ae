import QtQuick

// Keeps the control that has the keyboard focus in view inside a scrolling area: Tab to a
// control below the fold scrolls it up into view, Shift+Tab back down.
Connections {
    id: scroller

    required property Flickable flickable

    target: flickable.Window.window

    function holds(item) {
        for (let up = item; up; up = up.parent) {
            if (up === flickable.contentItem) {
                return true
            }
        }
        return false
    }

    function onActiveFocusItemChanged() {
        const item = target ? target.activeFocusItem : null
        if (!item || !holds(item)) {
            return
        }
        const margin = 8
        const top = item.mapToItem(flickable.contentItem, 0, 0).y
        const bottom = top + item.height
        const lowest = Math.max(0, flickable.contentHeight - flickable.height)
        if (top - margin < flickable.contentY) {
            flickable.contentY = Math.max(0, top - margin)
        } else if (bottom + margin > flickable.contentY + flickable.height) {
            flickable.contentY = Math.min(lowest, bottom + margin - flickable.height)
        }
    }
}

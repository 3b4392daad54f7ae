import QtQuick
import QtQuick.Controls
import Vantorel.Controls

// A menu of a chat window's menu bar that makes its items when it first opens (a window is
// made with its menus closed, and most stay so): `entries` in order, each an Action (shown
// through AppMenuItem with its shortcut), a Component of a menu item, or "-" for a separator.
// The actions live outside the menu from the start, so their shortcuts work before it opens.
Menu {
    id: menu

    property var entries: []
    property bool itemsMade: false

    // Escape is the menu bar's (see AppMenuBar).
    closePolicy: Popup.CloseOnPressOutside
    delegate: AppMenuItem {}
    onAboutToShow: makeItems()

    function makeItems() {
        if (itemsMade) {
            return
        }
        itemsMade = true
        for (const entry of entries) {
            if (entry === "-") {
                addItem(separator.createObject(menu.contentItem))
            } else if (entry.createObject !== undefined) {
                addItem(entry.createObject(menu.contentItem))
            } else {
                addAction(entry)
            }
        }
    }

    readonly property Component separator: Component {
        MenuSeparator {}
    }
}

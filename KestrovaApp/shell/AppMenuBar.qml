import QtQuick
import QtQuick.Controls
import Vantorel.MainWindow
import Vantorel.Shell

// The menu bar of one chat window (each window has its own): File, Edit, View and Help. The Edit
// commands act on the window's focused text field. Shortcuts are written out so the menus can
// show them.
MenuBar {
    id: menuBar

    required property MainWindowController controller
    required property ApplicationWindow window

    FocusedTextCommands {
        id: textCommands
        window: menuBar.window
    }

    // The bar item whose menu is open, or null.
    function openItem() {
        for (let index = 0; index < count; ++index) {
            const item = itemAt(index)
            if (item && item.menu && item.menu.visible) {
                return item
            }
        }
        return null
    }

    // Escape closes the open menu here, not by the menu's own close policy: the bar takes a
    // menu closed while the pointer rests on its title for the first half of a click on that
    // title, stays in its open-menus mode and keeps the title highlighted after the pointer
    // has left. Under the pointer the close goes through the bar's own toggle (as that click
    // would), which leaves the mode; elsewhere the plain close clears the highlight itself.
    Shortcut {
        sequence: "Escape"
        enabled: menuBar.openItem() !== null
        onActivated: {
            const item = menuBar.openItem()
            if (!item) {
                return
            }
            if (item.hovered) {
                item.triggered()
            } else {
                item.menu.close()
            }
        }
    }

    // The menus' actions, here from the start so their shortcuts work before a menu opens.
    Action {
        id: newChatWindowAction
        objectName: "newChatWindowAction"
        text: "New Chat Window"
        shortcut: "Ctrl+N"
        onTriggered: menuBar.controller.newChatWindow()
    }
    Action {
        id: closeWindowAction
        objectName: "closeWindowAction"
        text: "Close Window"
        shortcut: "Ctrl+W"
        onTriggered: menuBar.window.close()
    }
    Action {
        id: quitAction
        objectName: "quitAction"
        text: "Quit Vantorel"
        shortcut: "Ctrl+Q"
        onTriggered: Qt.quit()
    }
    Action {
        id: undoAction
        objectName: "undoAction"
        text: "Undo"
        shortcut: "Ctrl+Z"
        enabled: textCommands.canUndo
        onTriggered: textCommands.undo()
    }
    Action {
        id: redoAction
        objectName: "redoAction"
        text: "Redo"
        shortcut: "Ctrl+Shift+Z"
        enabled: textCommands.canRedo
        onTriggered: textCommands.redo()
    }
    Action {
        id: cutAction
        objectName: "cutAction"
        text: "Cut"
        shortcut: "Ctrl+X"
        enabled: textCommands.canCut
        onTriggered: textCommands.cut()
    }
    Action {
        id: copyAction
        objectName: "copyAction"
        text: "Copy"
        shortcut: "Ctrl+C"
        enabled: textCommands.canCopy
        onTriggered: textCommands.copy()
    }
    Action {
        id: pasteAction
        objectName: "pasteAction"
        text: "Paste"
        shortcut: "Ctrl+V"
        enabled: textCommands.canPaste
        onTriggered: textCommands.paste()
    }
    Action {
        id: selectAllAction
        objectName: "selectAllAction"
        text: "Select All"
        shortcut: "Ctrl+A"
        enabled: textCommands.canSelectAll
        onTriggered: textCommands.selectAll()
    }
    Action {
        id: toggleSidebarAction
        objectName: "toggleSidebarAction"
        text: menuBar.controller.viewState.isSidebarVisible ? "Hide Sidebar" : "Show Sidebar"
        shortcut: "Ctrl+Alt+S"
        onTriggered: menuBar.controller.viewState.isSidebarVisible =
                     !menuBar.controller.viewState.isSidebarVisible
    }

    AppMenu {
        objectName: "fileMenu"
        title: "&File"
        entries: [newChatWindowAction, "-", closeWindowAction, quitAction]
    }

    AppMenu {
        objectName: "editMenu"
        title: "&Edit"
        entries: [undoAction, redoAction, "-", cutAction, copyAction, pasteAction, selectAllAction]
    }

    AppMenu {
        objectName: "viewMenu"
        title: "&View"
        entries: [toggleSidebarAction]
    }

    HelpMenu {}
}

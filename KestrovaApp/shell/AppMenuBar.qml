import QtQuick
import QtQuick.Controls
import Vantorel

// The menu bar of one chat window (each window has its own): File, Edit and View. The Edit
// commands act on the window's focused text field.
MenuBar {
    id: menuBar

    required property MainWindowController controller
    required property ApplicationWindow window

    FocusedTextCommands {
        id: textCommands
        window: menuBar.window
    }

    Menu {
        objectName: "fileMenu"
        title: "&File"
        Action {
            objectName: "newChatWindowAction"
            text: "New Chat Window"
            shortcut: "Ctrl+N"
            onTriggered: menuBar.controller.newChatWindow()
        }
        MenuSeparator {}
        Action {
            objectName: "closeWindowAction"
            text: "Close Window"
            shortcut: "Ctrl+W"
            onTriggered: menuBar.window.close()
        }
        Action {
            objectName: "quitAction"
            text: "Quit Vantorel"
            shortcut: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }

    Menu {
        objectName: "editMenu"
        title: "&Edit"
        Action {
            objectName: "undoAction"
            text: "Undo"
            shortcut: StandardKey.Undo
            enabled: textCommands.canUndo
            onTriggered: textCommands.undo()
        }
        Action {
            objectName: "redoAction"
            text: "Redo"
            shortcut: StandardKey.Redo
            enabled: textCommands.canRedo
            onTriggered: textCommands.redo()
        }
        MenuSeparator {}
        Action {
            objectName: "cutAction"
            text: "Cut"
            shortcut: StandardKey.Cut
            enabled: textCommands.canCut
            onTriggered: textCommands.cut()
        }
        Action {
            objectName: "copyAction"
            text: "Copy"
            shortcut: StandardKey.Copy
            enabled: textCommands.canCopy
            onTriggered: textCommands.copy()
        }
        Action {
            objectName: "pasteAction"
            text: "Paste"
            shortcut: StandardKey.Paste
            enabled: textCommands.canPaste
            onTriggered: textCommands.paste()
        }
        Action {
            objectName: "selectAllAction"
            text: "Select All"
            shortcut: StandardKey.SelectAll
            enabled: textCommands.canSelectAll
            onTriggered: textCommands.selectAll()
        }
    }

    Menu {
        objectName: "viewMenu"
        title: "&View"
        Action {
            objectName: "toggleSidebarAction"
            text: menuBar.controller.viewState.isSidebarVisible ? "Hide Sidebar" : "Show Sidebar"
            shortcut: "Ctrl+Alt+S"
            onTriggered: menuBar.controller.viewState.isSidebarVisible =
                         !menuBar.controller.viewState.isSidebarVisible
        }
    }
}

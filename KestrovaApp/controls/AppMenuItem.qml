import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An item of the window's menus that shows its action's keyboard shortcut at the right edge
// (the style's own item shows none). Shortcuts are given as text, e.g. "Ctrl+N".
MenuItem {
    id: item

    readonly property string shortcutText:
        action && typeof action.shortcut === "string" ? action.shortcut : ""

    implicitWidth: Math.max(220, implicitContentWidth + leftPadding + rightPadding)
    contentItem: RowLayout {
        spacing: 24
        opacity: item.enabled ? 1 : 0.45
        Text {
            Layout.fillWidth: true
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.highlighted ? item.palette.highlightedText : item.palette.windowText
        }
        Text {
            objectName: "menuItemShortcut"
            visible: item.shortcutText.length > 0
            text: item.shortcutText
            textFormat: Text.PlainText
            font: item.font
            color: item.highlighted ? item.palette.highlightedText : item.palette.placeholderText
        }
    }
}

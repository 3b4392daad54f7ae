import QtQuick
import QtQuick.Controls

// A menu item that deletes something for good: its caption in red (white while highlighted),
// drawn as plain text.
MenuItem {
    id: item

    Accessible.name: text
    contentItem: Text {
        objectName: "caption"
        leftPadding: item.indicator && item.checkable ? item.indicator.width + item.spacing : 0
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: item.highlighted ? item.palette.highlightedText : Theme.red
        opacity: item.enabled ? 1 : 0.45
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}

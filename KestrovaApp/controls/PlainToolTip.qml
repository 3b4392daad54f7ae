import QtQuick
import QtQuick.Controls

// A hover text shown as plain text: what it carries (document titles, quoted passages, the
// store's messages) comes from files and peers and may hold markup.
ToolTip {
    id: tip
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: tip.font
        color: tip.palette.toolTipText
    }
}

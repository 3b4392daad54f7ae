import QtQuick
import QtQuick.Controls

// A menu item that deletes something for good: its icon and caption in red (white while
// highlighted), the caption drawn as plain text.
MenuItem {
    id: item

    property string iconName

    Accessible.name: text
    contentItem: Row {
        spacing: 6
        opacity: item.enabled ? 1 : 0.45
        readonly property color tint: item.highlighted ? item.palette.highlightedText : Theme.red
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: item.iconName.length > 0
            name: item.iconName
            size: 14
            color: parent.tint
        }
        Text {
            objectName: "caption"
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: parent.tint
        }
    }
}

import QtQuick
import QtQuick.Controls

// A button filled with the accent colour (or only outlined when not prominent), an icon and
// a caption, as in the chat pane's document choice.
Button {
    id: button

    property string iconName
    property bool prominent: true
    property int pixelSize: Theme.captionSize
    property bool stretched: false

    implicitWidth: stretched ? 0 : contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    font.pixelSize: pixelSize
    font.weight: Font.Medium

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        opacity: button.enabled ? 1 : 0.45
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                size: button.pixelSize + 2
                color: button.prominent ? "white" : Theme.primaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.prominent ? "white" : Theme.primaryText
            }
        }
    }
    background: Rectangle {
        radius: 5
        color: button.prominent ? (button.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent)
                                : (button.down ? Theme.divider : Theme.textBackground)
        border.width: button.prominent ? 0 : 1
        border.color: Theme.divider
    }
}

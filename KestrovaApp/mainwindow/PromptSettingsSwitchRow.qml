import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls

// A switch of the settings sheet: its title and explanation on the left, the switch on the
// right. `toggled` fires on the user's toggle only, never when the setting changes elsewhere.
RowLayout {
    id: row

    property string switchName
    property string title
    property int titleSize: Theme.captionSize
    property int titleWeight: Font.Medium
    property string detail
    property string warning
    property bool checked
    signal toggled(bool value)

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        PlainLabel {
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: row.titleSize
            font.weight: row.titleWeight
            wrapMode: Text.WordWrap
        }
        PlainLabel {
            Layout.fillWidth: true
            text: row.detail
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryText
            wrapMode: Text.WordWrap
        }
        PlainLabel {
            objectName: row.switchName + "Warning"
            Layout.fillWidth: true
            visible: row.warning.length > 0
            text: row.warning
            font.pixelSize: Theme.caption2Size
            color: Theme.orange
            wrapMode: Text.WordWrap
        }
    }
    Switch {
        objectName: row.switchName
        Accessible.name: row.title
        Accessible.description: row.detail
        checked: row.checked
        onToggled: row.toggled(checked)
    }
}

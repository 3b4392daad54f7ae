import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// One document of the popover's list: a check mark for whether the chat reads it, its type
// icon, title and "PDF • 3 pages"; the whole row toggles it.
AbstractButton {
    id: row

    // id, title, iconName, detail, isSelected.
    required property documentPickRecord document
    readonly property bool selected: document.isSelected

    // Named, not captioned: a "&" in a title set as `text` would become an Alt shortcut.
    Accessible.name: row.document.title
    // A check box to the screen reader: the row toggles whether the chat reads the document.
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: selected
    padding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    background: Rectangle {
        radius: 6
        color: row.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                            : "transparent"
    }
    contentItem: RowLayout {
        spacing: 8
        Icon {
            objectName: row.selected ? "checkedMark" : "uncheckedMark"
            name: row.selected ? "checkmark.square.fill" : "square"
            size: 15
            color: row.selected ? Theme.accent : Theme.secondaryText
        }
        Icon {
            name: row.document.iconName
            size: Theme.captionSize + 2
            color: Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainLabel {
                Layout.fillWidth: true
                text: row.document.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            PlainLabel {
                Layout.fillWidth: true
                text: row.document.detail
                elide: Text.ElideRight
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
            }
        }
    }
}

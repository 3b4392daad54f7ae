import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// One document of the empty chat's pick list (shown only while nothing is attached, so its
// box is empty); the whole row attaches it.
AbstractButton {
    id: row

    // id, title, fileType, iconName.
    required property documentPickRecord document

    // Named, not captioned: a "&" in a title set as `text` would become an Alt shortcut.
    Accessible.name: row.document.title
    padding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    background: Rectangle {
        radius: 8
        color: row.down ? Theme.windowBackground : Theme.controlBackground
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                              Theme.secondaryText.b, 0.15)
    }
    contentItem: RowLayout {
        spacing: 8
        Icon {
            name: "square"
            size: 15
            color: Theme.secondaryText
        }
        Icon {
            name: row.document.iconName
            size: Theme.captionSize + 2
            color: Theme.accent
        }
        PlainLabel {
            Layout.fillWidth: true
            text: row.document.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        PlainLabel {
            text: row.document.fileType.toUpperCase()
            font.pixelSize: Theme.caption2Size
            color: Theme.secondaryText
        }
    }
}

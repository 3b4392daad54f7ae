import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls

// The error or status line above the transcript: an icon, the message (plain, selectable) and
// a dismiss button.
Rectangle {
    id: banner

    property string message
    property string iconName
    property color tint
    property color textColor
    property string dismissHelp
    signal dismissed()

    implicitHeight: row.implicitHeight + 12
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: banner.iconName
            size: Theme.captionSize + 1
            color: banner.tint
        }
        TextEdit {
            objectName: "bannerText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: banner.message
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            // Read, not edited: the screen reader takes it as the banner's text.
            Accessible.role: Accessible.StaticText
            Accessible.name: banner.message
            wrapMode: TextEdit.Wrap
            font.pixelSize: Theme.captionSize
            color: banner.textColor

            HoverHandler { id: messageHover }
            PlainToolTip {
                visible: messageHover.hovered
                delay: 800
                text: banner.message
            }
        }
        Item { Layout.minimumWidth: 4 }
        IconButton {
            objectName: "dismissButton"
            Layout.alignment: Qt.AlignTop
            padding: 0
            implicitWidth: 18
            implicitHeight: 18
            iconName: "xmark.circle.fill"
            iconSize: Theme.captionSize + 2
            background: null
            text: banner.dismissHelp
            onClicked: banner.dismissed()
        }
    }
}

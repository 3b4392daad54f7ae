import QtQuick
import QtQuick.Layouts
import Vantorel

// What an empty chat shows until its first question.
ColumnLayout {
    id: placeholder

    required property MainWindowController controller

    spacing: 8
    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "doc.text"
        size: 40
        color: Theme.accent
    }
    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignHCenter
        text: "Start a Focused Chat"
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.primaryText
    }
    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 360
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Select which files from your Library this chat should read, or upload new files directly."
        font.pixelSize: Theme.captionSize
        color: Theme.secondaryText
    }
}

import QtQuick
import QtQuick.Controls
import Vantorel.Controls

// One fenced code block of an answer: a header with the fence's language and a copy button,
// then the code as written, unwrapped, scrolling sideways when a line is long.
Rectangle {
    id: block

    property string language
    property string code
    // Shown as "Copied" for 1.5 s after a press; a later press does not extend it.
    property bool copied: false
    signal copyClicked()

    implicitHeight: column.implicitHeight
    radius: 8
    clip: true
    color: Qt.rgba(Theme.textBackground.r, Theme.textBackground.g, Theme.textBackground.b, 0.75)
    border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.2)
    border.width: 1

    Timer {
        id: copiedReset
        interval: 1500
        onTriggered: block.copied = false
    }

    // Heights by bindings, final as the block is made (it sits in a transcript row).
    Column {
        id: column
        width: parent.width

        Rectangle {
            width: parent.width
            height: Math.max(languageText.implicitHeight, copyButton.implicitHeight) + 12
            color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.08)
            PlainLabel {
                id: languageText
                objectName: "codeLanguage"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: block.language.length > 0
                text: block.language
                font.family: "monospace"
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.secondaryText
            }
            AbstractButton {
                id: copyButton
                objectName: "codeCopyButton"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: copyLabel.implicitWidth
                implicitHeight: copyLabel.implicitHeight
                text: block.copied ? "Copied" : "Copy"
                Accessible.name: text
                onClicked: {
                    block.copyClicked()
                    block.copied = true
                    if (!copiedReset.running) {
                        copiedReset.start()
                    }
                }
                contentItem: Row {
                    id: copyLabel
                    spacing: 3
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: block.copied ? "checkmark" : "doc.on.doc"
                        size: 11
                        color: block.copied ? Theme.green : Theme.secondaryText
                    }
                    PlainLabel {
                        objectName: "codeCopyLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: copyButton.text
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: block.copied ? Theme.green : Theme.secondaryText
                    }
                }
            }
        }

        Divider { width: parent.width }

        Flickable {
            width: parent.width
            height: codeText.implicitHeight + 20
            contentWidth: codeText.implicitWidth + 20
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
            TextEdit {
                id: codeText
                objectName: "codeText"
                x: 10
                y: 10
                text: block.code
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.primaryText
            }
        }
    }
}

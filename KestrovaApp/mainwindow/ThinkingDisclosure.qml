import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The model's reasoning in a block that opens and closes; it starts open.
Rectangle {
    id: disclosure

    property string thinkingText
    property bool isActivelyThinking: false
    property bool isExpanded: true

    implicitHeight: column.implicitHeight + 20
    radius: 8
    color: Qt.rgba(Theme.purple.r, Theme.purple.g, Theme.purple.b, 0.06)
    border.color: Qt.rgba(Theme.purple.r, Theme.purple.g, Theme.purple.b, 0.18)
    border.width: 1

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        AbstractButton {
            objectName: "thinkingToggle"
            Layout.fillWidth: true
            implicitHeight: titleRow.implicitHeight
            onClicked: disclosure.isExpanded = !disclosure.isExpanded
            contentItem: RowLayout {
                id: titleRow
                spacing: 6
                LowRateBusyIndicator {
                    visible: disclosure.isActivelyThinking
                    running: visible
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    padding: 0
                }
                Icon {
                    visible: !disclosure.isActivelyThinking
                    name: "brain.head.profile"
                    size: Theme.caption2Size + 2
                    color: Theme.purple
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "thinkingTitle"
                    text: disclosure.isActivelyThinking ? "Thinking..." : "Thought Process"
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.secondaryText
                }
                Item { Layout.fillWidth: true }
                Icon {
                    name: disclosure.isExpanded ? "chevron.down" : "chevron.right"
                    size: Theme.caption2Size
                }
            }
        }

        Flickable {
            objectName: "thinkingScroll"
            visible: disclosure.isExpanded
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.preferredHeight: Math.min(thinkingBody.implicitHeight, 160)
            contentHeight: thinkingBody.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            TextEdit {
                id: thinkingBody
                objectName: "thinkingText"
                width: parent.width
                text: disclosure.thinkingText
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pointSize: 11.5 * 0.75
                color: Theme.secondaryText
            }
        }
    }

    // Opening and closing glide; reasoning that grows while it streams does not, or every
    // piece would start an animation of its own.
    Behavior on implicitHeight {
        enabled: !disclosure.isActivelyThinking
        NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
    }
}

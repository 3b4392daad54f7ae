import QtQuick
import QtQuick.Controls
import Vantorel.Controls

// The model's reasoning in a block that opens and closes; it starts open.
//
// Its height is final the moment it is made: widths come from bindings, not from a layout's
// later pass, and only the user's toggle animates. Inside the transcript a block that measured
// itself at width 0 and settled afterwards moved every row below it, and the list answered by
// making rows anew, which measured wrong again (the window froze).
Rectangle {
    id: disclosure

    property string thinkingText
    property bool isActivelyThinking: false
    property bool isExpanded: true
    // Set only while the toggle changes isExpanded, so nothing else animates the height.
    property bool animatesToggle: false

    implicitHeight: isExpanded ? thinkingScroll.y + thinkingScroll.height + 10
                               : toggle.y + toggle.height + 10
    radius: 8
    clip: true
    color: Qt.rgba(Theme.purple.r, Theme.purple.g, Theme.purple.b, 0.06)
    border.color: Qt.rgba(Theme.purple.r, Theme.purple.g, Theme.purple.b, 0.18)
    border.width: 1

    AbstractButton {
        id: toggle
        objectName: "thinkingToggle"
        x: 10
        y: 10
        width: parent.width - 20
        height: Math.max(thinkingTitle.implicitHeight, 13)
        text: thinkingTitle.text
        Accessible.name: text
        Accessible.role: Accessible.Button
        Accessible.checkable: true
        Accessible.checked: disclosure.isExpanded
        onClicked: {
            disclosure.animatesToggle = true
            disclosure.isExpanded = !disclosure.isExpanded
            disclosure.animatesToggle = false
        }
        contentItem: Item {
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                LowRateBusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: disclosure.isActivelyThinking
                    running: visible
                    width: 12
                    height: 12
                    padding: 0
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !disclosure.isActivelyThinking
                    name: "brain.head.profile"
                    size: Theme.caption2Size + 2
                    color: Theme.purple
                }
                PlainLabel {
                    id: thinkingTitle
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "thinkingTitle"
                    text: disclosure.isActivelyThinking ? "Thinking..." : "Thought Process"
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.secondaryText
                }
            }
            Icon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: disclosure.isExpanded ? "chevron.down" : "chevron.right"
                size: Theme.caption2Size
            }
        }
    }

    Flickable {
        id: thinkingScroll
        objectName: "thinkingScroll"
        visible: disclosure.isExpanded
        x: 10
        y: toggle.y + toggle.height + 6 + 2
        width: parent.width - 20
        height: Math.min(thinkingBody.implicitHeight, 160)
        contentHeight: thinkingBody.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        TextEdit {
            id: thinkingBody
            objectName: "thinkingText"
            width: thinkingScroll.width
            text: disclosure.thinkingText
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pointSize: 11.5 * 0.75
            color: Theme.secondaryText
        }
    }

    // Only the user's toggle glides: reasoning that grows while it streams must not start an
    // animation a piece, and a row's height must be final as it is made.
    Behavior on implicitHeight {
        enabled: disclosure.animatesToggle
        NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
    }
}

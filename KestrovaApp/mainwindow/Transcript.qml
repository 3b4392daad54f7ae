import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// The messages of the window's session, oldest first, kept at the bottom while an answer
// streams and whenever a message arrives, the session changes or a request is held.
ListView {
    id: transcript
    objectName: "transcript"

    required property MainWindowController controller
    property string pendingRequestId
    // The empty chat's upload button: the window opens its file importer for the chat.
    signal uploadRequested()

    model: controller.sessionState ? controller.sessionState.messages : null
    spacing: 16
    topMargin: 16
    bottomMargin: 16
    leftMargin: 16
    rightMargin: 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    delegate: MessageRow {
        // The row's own required properties turn off the roles' context names: they come
        // through the model object instead.
        required property var model
        width: transcript.width - transcript.leftMargin - transcript.rightMargin
        controller: transcript.controller
        messageId: model.id
        role: model.role
        content: model.content
        thinkingContent: model.thinkingContent
        hasThinking: model.hasThinking
        citations: model.citations
    }

    footer: Item {
        width: transcript.width - transcript.leftMargin - transcript.rightMargin
        height: indicator.visible ? indicator.implicitHeight + 16 : 0
        RowLayout {
            id: indicator
            objectName: "generatingIndicator"
            visible: transcript.controller.isGenerating
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            LowRateBusyIndicator {
                running: indicator.visible
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                padding: 0
            }
            PlainLabel {
                text: "Vantorel is responding..."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }
        }
    }

    // Scrolls with the list, so a long pick list stays reachable.
    header: Item {
        readonly property bool shown: transcript.count === 0
        width: transcript.width - transcript.leftMargin - transcript.rightMargin
        height: shown ? placeholder.implicitHeight + 24 : 0
        visible: shown
        EmptyChatPlaceholder {
            id: placeholder
            objectName: "emptyChatPlaceholder"
            y: 24
            x: 16
            width: parent.width - 32
            choice: transcript.controller.documentChoice
            onUploadRequested: transcript.uploadRequested()
        }
    }

    // Set by every scroll to the end, cleared while the user scrolls away: rows that grow or
    // settle their height after a scroll (a finished answer, a delegate made late) keep the
    // end in view only while it is followed.
    property bool followsEnd: true

    function scrollToBottom() {
        if (count > 0) {
            followsEnd = true
            Qt.callLater(jumpToEnd)
        }
    }
    function jumpToEnd() {
        // Already there: positioning again would step back to short of the margin and forward,
        // making and dropping rows each time the content height changes.
        if (atYEnd) {
            return
        }
        positionViewAtEnd()
        // positionViewAtEnd stops short of the bottom margin.
        const end = originY + contentHeight + bottomMargin - height
        if (end > contentY) {
            contentY = end
        }
    }

    onMovementStarted: followsEnd = false
    onMovementEnded: followsEnd = atYEnd
    // A row growing at the end (an answer streaming in) is followed in the frame that shows
    // it: the layout that changed the height moves the view too, where a later turn would
    // draw the move in a frame of its own.
    onContentHeightChanged: {
        if (followsEnd && !moving) {
            const end = originY + contentHeight + bottomMargin - height
            if (count > 0 && end > contentY) {
                contentY = end
            }
            scrollToBottom()
        }
    }

    onCountChanged: scrollToBottom()
    onPendingRequestIdChanged: if (pendingRequestId.length > 0) scrollToBottom()
    Connections {
        target: transcript.controller
        function onActiveSessionChanged() { transcript.scrollToBottom() }
    }
    Connections {
        target: transcript.model
        ignoreUnknownSignals: true
        function onDataChanged(topLeft, bottomRight) {
            if (bottomRight.row === transcript.count - 1) {
                transcript.scrollToBottom()
            }
        }
    }
}

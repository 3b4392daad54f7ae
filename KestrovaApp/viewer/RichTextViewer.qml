import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.Viewer

// The formatted preview: the document's text as we build it (no images, no links that go
// anywhere) on a white page, the cited passage marked and scrolled into view.
Rectangle {
    id: viewer
    objectName: "richTextViewer"

    required property WindowViewState windowState
    readonly property alias controller: richController
    readonly property alias textEdit: edit
    readonly property alias flickable: flick

    signal loadFailed()

    color: "white"

    RichTextViewerController {
        id: richController
        windowState: viewer.windowState
        textDocument: edit.textDocument
        onLoadFailed: viewer.loadFailed()
        onScrollRequested: position => viewer.scrollTo(position)
    }

    function scrollTo(position) {
        const rect = edit.positionToRectangle(position)
        const wanted = rect.y - flick.height / 4
        flick.contentY = Math.max(0, Math.min(wanted, flick.contentHeight - flick.height))
    }

    Flickable {
        id: flick
        objectName: "richTextFlickable"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: edit.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Rich text here is the document we built ourselves, which carries no images.
        TextEdit {
            id: edit
            objectName: "richTextEdit"
            width: flick.width
            Accessible.role: Accessible.EditableText
            Accessible.readOnly: true
            Accessible.name: "Document text"
            activeFocusOnTab: true
            textFormat: TextEdit.RichText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textMargin: 28
            color: "black"
            selectionColor: Theme.accent
            font.pixelSize: 14
        }
    }

    LowRateBusyIndicator {
        anchors.centerIn: parent
        running: richController.isLoading
        visible: running
    }
}

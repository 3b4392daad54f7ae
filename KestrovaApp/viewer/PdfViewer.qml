import QtQuick
import QtQuick.Controls
import Vantorel

// The PDF's pages one under the other, fit to the width, with the cited passage marked in
// yellow on its page. Every citation click jumps, also to the page already in view.
Rectangle {
    id: viewer
    objectName: "pdfViewer"

    required property WindowViewState windowState
    readonly property alias controller: pdfController
    readonly property alias pageList: pages
    property int appliedJumpSerial: 0

    color: "#9a9aa0"

    PdfViewerController {
        id: pdfController
        windowState: viewer.windowState
        onJumpRequested: Qt.callLater(viewer.applyJump)
    }

    // Brings the requested page, and the requested height on it, to the top of the view.
    function applyJump() {
        const page = pdfController.jumpPage
        if (pdfController.jumpSerial === appliedJumpSerial || page >= pages.count) {
            return
        }
        appliedJumpSerial = pdfController.jumpSerial
        pages.positionViewAtIndex(page, ListView.Beginning)
        const size = pdfController.pagePointSize(page)
        const pageHeight = size.width > 0 ? size.height * pages.width / size.width : 0
        const wanted = pages.contentY + pdfController.jumpFraction * pageHeight
        pages.contentY = Math.max(pages.originY,
                                  Math.min(wanted, pages.originY + pages.contentHeight - pages.height))
    }

    ListView {
        id: pages
        objectName: "pdfPageList"
        anchors.fill: parent
        clip: true
        spacing: 8
        topMargin: 8
        bottomMargin: 8
        cacheBuffer: 800
        boundsBehavior: Flickable.StopAtBounds
        // The controller's count changes with its source, before the jump to the new file
        // is applied (the view's own document may still be loading then).
        model: pdfController.pageCount
        onCountChanged: Qt.callLater(viewer.applyJump)
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: page
            required property int index
            readonly property size pointSize: pdfController.pagePointSize(index)
            readonly property real scale: width / Math.max(1, pointSize.width)
            objectName: "pdfPage"
            width: pages.width
            height: pointSize.height * scale

            Rectangle {
                anchors.fill: parent
                color: "white"
            }
            // A plain Image through Qt's PDF image plugin: PdfPageImage (Qt 6.4) leaves its status
            // at Null when the page at that size is already in the pixmap cache, as after a
            // delegate is made again at a width drawn before.
            Image {
                objectName: "pdfPageImage"
                anchors.fill: parent
                source: pdfController.source
                currentFrame: page.index
                asynchronous: true
                cache: false
                fillMode: Image.PreserveAspectFit
                // In item pixels: Image itself renders at the screen's pixel ratio.
                sourceSize.width: page.width
            }
            Repeater {
                model: pdfController.highlightPage === page.index ? pdfController.highlightRects : []
                delegate: Rectangle {
                    required property rect modelData
                    objectName: "pdfHighlight"
                    x: modelData.x * page.scale - 1
                    y: modelData.y * page.scale - 1
                    width: modelData.width * page.scale + 2
                    height: modelData.height * page.scale + 2
                    color: Qt.rgba(1, 0.84, 0, 0.4)
                    radius: 2
                }
            }
        }
    }
}

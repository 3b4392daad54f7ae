import QtQuick
import QtQuick.Controls
import Vantorel.Controls
import Vantorel.Viewer

// The PDF's pages one under the other, fit to the width or at a zoom the user chose
// (Ctrl+wheel, Ctrl+plus, Ctrl+minus, Ctrl+0 back to the width, or the zoom buttons), with the
// cited passage marked in yellow on its page. Every citation click jumps, also to the page
// already in view, at whatever zoom.
Rectangle {
    id: viewer
    objectName: "pdfViewer"

    required property WindowViewState windowState
    readonly property alias controller: pdfController
    readonly property alias pageList: pages
    property int appliedJumpSerial: 0

    // Fit to the width, or a zoom in item pixels per page point.
    property bool fitsWidth: true
    property real zoom: 1
    // The zoom the pages are drawn at now, as a PDF viewer names it (1 is 100 %).
    readonly property real shownZoom: fitsWidth ? fitWidthZoom : zoom
    readonly property real fitWidthZoom: pages.width / Math.max(1, widestPagePoints)
    property real widestPagePoints: 0
    readonly property real minimumZoom: 0.25
    readonly property real maximumZoom: 4
    readonly property var zoomSteps: [0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5,
                                      1.75, 2, 2.5, 3, 4]

    color: "#9a9aa0"
    border.color: activeFocus ? Theme.accent : "transparent"
    border.width: 2
    activeFocusOnTab: true
    Accessible.role: Accessible.Document
    Accessible.name: "PDF pages"

    PdfViewerController {
        id: pdfController
        windowState: viewer.windowState
        onJumpRequested: Qt.callLater(viewer.applyJump)
        // Another file starts at the pane's width again.
        onSourceChanged: {
            viewer.fitsWidth = true
            viewer.measurePages()
        }
    }

    function measurePages() {
        let widest = 0
        for (let i = 0; i < pdfController.pageCount; ++i) {
            widest = Math.max(widest, pdfController.pagePointSize(i).width)
        }
        widestPagePoints = widest
    }

    // Pixels per point of a page: in fit mode each page fills the width.
    function pageScale(index) {
        if (fitsWidth) {
            return pages.width / Math.max(1, pdfController.pagePointSize(index).width)
        }
        return zoom
    }

    function zoomIn() { setZoom(zoomSteps.find(step => step > shownZoom + 0.001) || maximumZoom) }
    function zoomOut() {
        const lower = zoomSteps.filter(step => step < shownZoom - 0.001)
        setZoom(lower.length > 0 ? lower[lower.length - 1] : minimumZoom)
    }
    function fitWidth() { changeZoom(true, zoom) }
    function setZoom(value) {
        changeZoom(false, Math.max(minimumZoom, Math.min(maximumZoom, value)))
    }
    // Keeps the place at the middle of the view where it was, on its page.
    function changeZoom(fit, value) {
        const middle = pages.contentY + pages.height / 2
        const index = pages.indexAt(pages.contentX + pages.width / 2, middle)
        const item = index >= 0 ? pages.itemAtIndex(index) : null
        const fraction = item ? (middle - item.y) / Math.max(1, item.height) : 0
        const across = pages.contentWidth > pages.width
                       ? (pages.contentX + pages.width / 2) / pages.contentWidth : 0.5
        fitsWidth = fit
        zoom = value
        if (index < 0) {
            return
        }
        pages.forceLayout()
        pages.positionViewAtIndex(index, ListView.Beginning)
        const size = pdfController.pagePointSize(index)
        const height = size.height * pageScale(index)
        scrollTo(pages.contentY + fraction * height - pages.height / 2,
                 across * pages.contentWidth - pages.width / 2)
    }

    function scrollTo(y, x) {
        pages.contentY = Math.max(pages.originY,
                                  Math.min(y, pages.originY + pages.contentHeight - pages.height))
        pages.contentX = Math.max(0, Math.min(x, pages.contentWidth - pages.width))
    }

    // Brings the requested page, and the requested height on it, to the top of the view, and
    // at a zoom wider than the view the marked passage's start into it.
    function applyJump() {
        const page = pdfController.jumpPage
        if (pdfController.jumpSerial === appliedJumpSerial || page >= pages.count) {
            return
        }
        appliedJumpSerial = pdfController.jumpSerial
        pages.positionViewAtIndex(page, ListView.Beginning)
        const size = pdfController.pagePointSize(page)
        const scale = pageScale(page)
        let x = 0
        if (pdfController.highlightPage === page && pdfController.highlightRects.length > 0) {
            const item = pages.itemAtIndex(page)
            const left = pdfController.highlightRects[0].x * scale + (item ? item.x : 0)
            x = left - 24
        }
        scrollTo(pages.contentY + pdfController.jumpFraction * size.height * scale, x)
    }

    // Once the viewer has the focus (a click or Tab): Ctrl with plus, minus or 0 zooms; the
    // arrows, Page Up, Page Down, Space, Home and End scroll.
    Keys.onPressed: event => {
        const step = pages.height * 0.9
        if (event.modifiers & Qt.ControlModifier) {
            if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal) {
                zoomIn()
            } else if (event.key === Qt.Key_Minus) {
                zoomOut()
            } else if (event.key === Qt.Key_0) {
                fitWidth()
            } else {
                return
            }
        } else if (event.key === Qt.Key_Up) {
            scrollTo(pages.contentY - 40, pages.contentX)
        } else if (event.key === Qt.Key_Down) {
            scrollTo(pages.contentY + 40, pages.contentX)
        } else if (event.key === Qt.Key_Left) {
            scrollTo(pages.contentY, pages.contentX - 40)
        } else if (event.key === Qt.Key_Right) {
            scrollTo(pages.contentY, pages.contentX + 40)
        } else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Space) {
            scrollTo(pages.contentY + step, pages.contentX)
        } else if (event.key === Qt.Key_PageUp) {
            scrollTo(pages.contentY - step, pages.contentX)
        } else if (event.key === Qt.Key_Home) {
            scrollTo(pages.originY, 0)
        } else if (event.key === Qt.Key_End) {
            scrollTo(pages.originY + pages.contentHeight, 0)
        } else {
            return
        }
        event.accepted = true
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
        flickableDirection: Flickable.AutoFlickIfNeeded
        contentWidth: viewer.fitsWidth ? width : Math.max(width, viewer.widestPagePoints * viewer.zoom)
        // The controller's count changes with its source, before the jump to the new file
        // is applied (the view's own document may still be loading then).
        model: pdfController.pageCount
        onCountChanged: Qt.callLater(viewer.applyJump)
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar { policy: pages.contentWidth > pages.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        // A click on the pages gives them the keys (the list takes the press itself, so the
        // handler sits on its content).
        TapHandler { onTapped: viewer.forceActiveFocus(Qt.MouseFocusReason) }
        // Ctrl+wheel zooms, one step a notch; the plain wheel scrolls as ever.
        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => {
                if (event.angleDelta.y > 0) {
                    viewer.zoomIn()
                } else if (event.angleDelta.y < 0) {
                    viewer.zoomOut()
                }
            }
        }

        delegate: Item {
            id: page
            required property int index
            readonly property size pointSize: pdfController.pagePointSize(index)
            readonly property real scale: viewer.fitsWidth ? pages.width / Math.max(1, pointSize.width)
                                                           : viewer.zoom
            objectName: "pdfPage"
            width: pointSize.width * scale
            height: pointSize.height * scale
            // A page narrower than the view stands in its middle.
            x: Math.max(0, (pages.contentWidth - width) / 2)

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

    // The zoom at hand for the mouse and the screen reader as well.
    Rectangle {
        objectName: "pdfZoomBar"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 18
        anchors.bottomMargin: 12
        width: zoomRow.implicitWidth
        height: zoomRow.implicitHeight
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.92)
        border.color: Qt.rgba(0, 0, 0, 0.15)
        Row {
            id: zoomRow
            padding: 2
            spacing: 0
            IconButton {
                objectName: "pdfZoomOut"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "minus"
                text: "Zoom Out"
                enabled: viewer.shownZoom > viewer.minimumZoom + 0.001
                onClicked: viewer.zoomOut()
            }
            ToolButton {
                objectName: "pdfZoomFit"
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: Math.round(viewer.shownZoom * 100) + "%"
                font.pixelSize: Theme.captionSize
                Accessible.name: "Fit Width"
                Accessible.description: "Zoom " + text
                onClicked: viewer.fitWidth()
                PlainToolTip {
                    visible: parent.hovered
                    delay: 600
                    text: "Fit Width"
                }
            }
            IconButton {
                objectName: "pdfZoomIn"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "plus"
                text: "Zoom In"
                enabled: viewer.shownZoom < viewer.maximumZoom - 0.001
                onClicked: viewer.zoomIn()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.Viewer

// The document's indexed sections as cards, the cited one marked and centred; without any
// sections, the file's raw text, or a note that there is none.
Item {
    id: viewer

    required property DocumentPaneController controller
    readonly property alias sectionList: list

    // Set from a request to centre the cited card until it is centred in a list that has its
    // size, or the user scrolls: the list may get its rows or its height only after the
    // request (a pane shown for the first time is laid out a frame later), and a card centred
    // in a list of height 0 ended up out of view.
    property bool centrePending: false

    function citedRow() {
        const chunks = controller.chunks
        for (let i = 0; i < chunks.length; ++i) {
            if (chunks[i].id === controller.citedChunkId) {
                // Row 0 is the PDF banner when there is one.
                return i + (controller.isPDF ? 1 : 0)
            }
        }
        return -1
    }
    function centreCitedCard() {
        centrePending = citedRow() >= 0
        placeCitedCard()
    }
    function placeCitedCard() {
        const row = citedRow()
        if (!centrePending || row < 0 || row >= list.count || list.height <= 0) {
            return
        }
        // Once more after the rows on the way are built, since their heights were only
        // estimates before.
        list.positionViewAtIndex(row, ListView.Center)
        Qt.callLater(() => {
            if (centrePending && row < list.count) {
                list.positionViewAtIndex(row, ListView.Center)
                centrePending = list.height <= 0
            }
        })
    }

    Component.onCompleted: Qt.callLater(centreCitedCard)
    Connections {
        target: viewer.controller
        function onContentLoaded() { Qt.callLater(viewer.centreCitedCard) }
        function onCitedChunkScrollRequested() { viewer.centreCitedCard() }
    }
    Connections {
        target: list
        function onHeightChanged() { viewer.placeCitedCard() }
        function onCountChanged() { viewer.placeCitedCard() }
        function onMovementStarted() { viewer.centrePending = false }
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: viewer.controller.sectionsState === SectionsState.Loading
        spacing: 12
        LowRateBusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
        PlainLabel {
            text: "Loading document sections..."
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 80
        visible: viewer.controller.sectionsState === SectionsState.Empty
        spacing: 10
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "doc.text.magnifyingglass"
            size: 40
        }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "No Extracted Text Available"
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
        }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "No selectable or OCR text was extracted from this document."
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: viewer.controller.sectionsState === SectionsState.Text
        spacing: 0
        PlainLabel {
            objectName: "rawTextNote"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: viewer.controller.loadedTextTruncated
            text: "Only the first 8 MiB of this file are shown."
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                objectName: "rawText"
                Accessible.name: "File text"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: Theme.bodySize
                color: Theme.primaryText
                background: null
                text: viewer.controller.sectionsState === SectionsState.Text ? viewer.controller.loadedText : ""
            }
        }
    }

    ListView {
        id: list
        objectName: "sectionList"
        anchors.fill: parent
        visible: viewer.controller.sectionsState === SectionsState.Sections
        clip: true
        spacing: 14
        topMargin: 16
        bottomMargin: 16
        // One Tab stop; the arrows walk the cards, the current one outlined while focused.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        Accessible.role: Accessible.List
        Accessible.name: "Document sections"
        // A PDF's banner row first; a list of typed values does not spread in concat().
        model: visible ? (viewer.controller.isPDF ? [null].concat(Array.from(viewer.controller.chunks))
                                                  : viewer.controller.chunks) : []
        ScrollBar.vertical: ScrollBar {}

        // Rows have their final height as they are made (widths by bindings, no layouts): the
        // list lays them out by the height they had then.
        delegate: Loader {
            id: row
            required property var modelData
            width: list.width - 32
            x: 16
            sourceComponent: modelData === null ? bannerComponent : cardComponent

            Component {
                id: bannerComponent
                Rectangle {
                    width: row.width
                    implicitHeight: bannerText.height + 16
                    radius: 8
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                    Icon {
                        id: bannerIcon
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "doc.text.viewfinder"
                        size: 14
                        color: Theme.accent
                    }
                    PlainLabel {
                        id: bannerText
                        x: bannerIcon.x + bannerIcon.width + 8
                        y: 8
                        width: parent.width - x - 12
                        wrapMode: Text.Wrap
                        text: "Extracted / OCR text (" + viewer.controller.chunks.length
                              + " sections) — searchable & copyable"
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondaryText
                    }
                }
            }
            Component {
                id: cardComponent
                SectionCard {
                    width: row.width
                    chunk: row.modelData
                    cited: row.modelData.id === viewer.controller.citedChunkId
                    focused: row.ListView.isCurrentItem && list.activeFocus
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// The document's indexed sections as cards, the cited one marked and centred; without any
// sections, the file's raw text, or a note that there is none.
Item {
    id: viewer

    required property DocumentPaneController controller
    readonly property alias sectionList: list

    function centreCitedCard() {
        const chunks = controller.chunks
        for (let i = 0; i < chunks.length; ++i) {
            if (chunks[i].id === controller.citedChunkId) {
                // Row 0 is the PDF banner when there is one. Once more after the rows on the
                // way are built, since their heights were only estimates before.
                const row = i + (controller.isPDF ? 1 : 0)
                list.positionViewAtIndex(row, ListView.Center)
                Qt.callLater(() => list.positionViewAtIndex(row, ListView.Center))
                return
            }
        }
    }

    Component.onCompleted: Qt.callLater(centreCitedCard)
    Connections {
        target: viewer.controller
        function onContentLoaded() { Qt.callLater(viewer.centreCitedCard) }
        function onCitedChunkScrollRequested() { viewer.centreCitedCard() }
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: viewer.controller.sectionsState === "loading"
        spacing: 12
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
        Text {
            text: "Loading document sections..."
            textFormat: Text.PlainText
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 80
        visible: viewer.controller.sectionsState === "empty"
        spacing: 10
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "doc.text.magnifyingglass"
            size: 40
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "No Extracted Text Available"
            textFormat: Text.PlainText
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "No selectable or OCR text was extracted from this document."
            textFormat: Text.PlainText
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: viewer.controller.sectionsState === "text"
        spacing: 0
        Text {
            objectName: "rawTextNote"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: viewer.controller.loadedTextTruncated
            text: "Only the first 8 MiB of this file are shown."
            textFormat: Text.PlainText
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                objectName: "rawText"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: Theme.bodySize
                color: Theme.primaryText
                background: null
                text: viewer.controller.sectionsState === "text" ? viewer.controller.loadedText : ""
            }
        }
    }

    ListView {
        id: list
        objectName: "sectionList"
        anchors.fill: parent
        visible: viewer.controller.sectionsState === "sections"
        clip: true
        spacing: 14
        topMargin: 16
        bottomMargin: 16
        model: visible ? (viewer.controller.isPDF ? [null].concat(viewer.controller.chunks)
                                                  : viewer.controller.chunks) : []
        ScrollBar.vertical: ScrollBar {}

        // A card's height is final the moment it is made: every width comes from a binding on
        // the list's width, none from a layout's later pass. Cards made while the list scrolls
        // (after a jump into the middle, the ones above are made on the way back up) would
        // otherwise measure their text at width 0, settle a pass later and move the rows, and
        // the list answered by making cards anew, without end.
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
                    Text {
                        id: bannerText
                        x: bannerIcon.x + bannerIcon.width + 8
                        y: 8
                        width: parent.width - x - 12
                        wrapMode: Text.Wrap
                        text: "Extracted / OCR text (" + viewer.controller.chunks.length
                              + " sections) — searchable & copyable"
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondaryText
                    }
                }
            }
            Component {
                id: cardComponent
                Rectangle {
                    id: cardFrame
                    readonly property bool cited: row.modelData.id === viewer.controller.citedChunkId
                    objectName: cited ? "citedSectionCard" : "sectionCard"
                    width: row.width
                    implicitHeight: card.height + 28
                    radius: 10
                    color: cited ? Qt.rgba(1, 0.92, 0.2, 0.14) : Theme.controlBackground
                    border.color: cited ? Theme.accent
                                        : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.15)
                    border.width: cited ? 2 : 1
                    Column {
                        id: card
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 8
                        Item {
                            width: parent.width
                            height: badgeCapsule.height
                            Rectangle {
                                id: badgeCapsule
                                implicitWidth: badge.implicitWidth + 16
                                implicitHeight: badge.implicitHeight + 6
                                radius: height / 2
                                color: cardFrame.cited ? Theme.accent
                                       : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.14)
                                Text {
                                    id: badge
                                    anchors.centerIn: parent
                                    text: row.modelData.badgeTitle
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.captionSize
                                    font.weight: Font.DemiBold
                                    color: cardFrame.cited ? "white" : Theme.primaryText
                                }
                            }
                            Row {
                                visible: cardFrame.cited
                                x: badgeCapsule.width + 6
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                Icon { name: "highlighter"; size: 10; color: Theme.orange }
                                Text {
                                    text: "Cited Source"
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.caption2Size
                                    font.weight: Font.DemiBold
                                    color: Theme.orange
                                }
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Section " + (row.modelData.chunkIndex + 1)
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.caption2Size
                                color: Theme.secondaryText
                            }
                        }
                        TextEdit {
                            width: parent.width
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            text: row.modelData.textContent
                            font.pixelSize: 13
                            color: Theme.primaryText
                        }
                    }
                }
            }
        }
    }
}

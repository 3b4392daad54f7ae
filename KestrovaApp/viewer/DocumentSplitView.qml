import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.Viewer

// The right column: the window's document under a header row, in the viewer its type calls
// for (PDF pages, the formatted preview, or the indexed sections), jumping to the cited passage.
Rectangle {
    id: pane

    required property WindowViewState windowState
    readonly property var document: windowState.activeViewerDocument
    readonly property citationTargetRecord target: windowState.activeCitationTarget
    readonly property alias controller: paneController
    readonly property bool hasTarget: target.kind !== CitationKind.None
    // The chip stays in the header's row only while the title keeps the room it needs there
    // (all of it, up to a reasonable width); otherwise a narrow pane squeezed the title to a
    // few letters and pushed the clear button onto the pane's edge.
    readonly property bool chipsInline: hasTarget
        && header.width - titleRoomTaken - chips.implicitWidth - header.spacing
           >= Math.min(title.implicitWidth, 160)
    readonly property bool chipsWrapped: hasTarget && !chipsInline
    // What the row's other items take: the icon, the picker and the spaces between them.
    readonly property real titleRoomTaken: (paneController.hasDocument ? 18 + header.spacing : 0)
        + (picker.visible ? picker.implicitWidth + header.spacing : 0)

    color: Theme.windowBackground
    implicitWidth: 380

    DocumentPaneController {
        id: paneController
        windowState: pane.windowState
        appState: AppState
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: headerBar
            objectName: "viewerHeader"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + (pane.chipsWrapped ? chips.height + 8 : 0) + 24
            color: Theme.controlBackground

            RowLayout {
                id: header
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 12

                Icon {
                    visible: paneController.hasDocument
                    name: pane.document.symbolName || "doc"
                    size: 18
                    color: Theme.accent
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 56
                    spacing: 2
                    PlainLabel {
                        id: title
                        objectName: "viewerDocumentTitle"
                        Layout.fillWidth: true
                        text: paneController.hasDocument ? pane.document.title : "No Document Selected"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.headlineSize
                        font.weight: Font.DemiBold
                        color: paneController.hasDocument ? Theme.primaryText : Theme.secondaryText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        // A title cut short shows whole on hover.
                        HoverHandler { id: titleHover }
                        PlainToolTip {
                            objectName: "viewerDocumentTitleTip"
                            visible: titleHover.hovered && title.truncated
                            delay: 600
                            text: title.text
                        }
                    }
                    PlainLabel {
                        objectName: "viewerDocumentSubtitle"
                        Layout.fillWidth: true
                        visible: paneController.hasDocument
                        text: paneController.subtitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.caption2Size
                        color: Theme.secondaryText
                    }
                }
                Row {
                    id: picker
                    objectName: "viewPicker"
                    visible: paneController.showsViewPicker
                    spacing: 0
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "View"
                    ButtonGroup { id: pickerGroup }
                    Repeater {
                        model: [false, true]
                        delegate: Button {
                            required property bool modelData
                            objectName: modelData ? "viewPickerSecond" : "viewPickerFirst"
                            // Narrow enough that the title keeps some room in a 360-wide pane.
                            width: 64
                            leftPadding: 2
                            rightPadding: 2
                            checkable: true
                            checked: paneController.preferSectionsView === modelData
                            ButtonGroup.group: pickerGroup
                            font.pixelSize: Theme.captionSize
                            text: modelData ? (paneController.isPDF ? "Text" : "Sections")
                                            : (paneController.isPDF ? "PDF" : "Document")
                            Accessible.role: Accessible.PageTab
                            Accessible.name: text
                            Accessible.description: pickerTip.text
                            onClicked: paneController.preferSectionsView = modelData
                        }
                    }
                    PlainToolTip {
                        id: pickerTip
                        visible: pickerHover.hovered
                        delay: 600
                        text: paneController.isPDF
                              ? "Switch between PDF view and extracted/OCR text"
                              : "Switch between formatted document preview and indexed AI sections"
                    }
                    HoverHandler { id: pickerHover }
                }
                // Room for the citation chip while it stands in this row.
                Item {
                    visible: pane.chipsInline
                    implicitWidth: chips.width
                    implicitHeight: chips.height
                }
            }

            // The citation chip and its clear button, at the row's end while the title keeps
            // its room there, else on a line of their own below it: always inside the pane's
            // margin.
            Row {
                id: chips
                objectName: "headerCitationChips"
                visible: pane.hasTarget
                x: header.x + header.width - width
                y: pane.chipsInline ? header.y + (header.height - height) / 2
                                    : header.y + header.height + 8
                spacing: 6
                CitationPillView {
                    id: headerPill
                    objectName: "headerCitationPill"
                    anchors.verticalCenter: parent.verticalCenter
                    anchor: pane.target
                    width: Math.min(implicitWidth, header.width - chips.spacing - clearButton.width)
                    onClicked: paneController.reopenCitation()
                }
                IconButton {
                    id: clearButton
                    objectName: "clearCitationButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "xmark.circle.fill"
                    iconSize: 12
                    text: "Clear citation highlight"
                    onClicked: paneController.clearCitation()
                }
            }
        }
        Divider { Layout.fillWidth: true }

        Loader {
            id: content
            objectName: "documentPaneContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (paneController.viewer) {
                case PaneViewer.Pdf: return pdfComponent
                case PaneViewer.Rich: return richComponent
                case PaneViewer.Sections: return sectionsComponent
                default: return placeholderComponent
                }
            }
        }
    }

    Component {
        id: placeholderComponent
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: 12
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "doc.viewfinder"
                    size: 48
                    color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.6)
                }
                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "No Document Selected"
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Theme.secondaryText
                }
                PlainLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Select a document from the sidebar or click a citation in the chat to view."
                    font.pixelSize: Theme.captionSize
                    color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.8)
                }
            }
        }
    }
    Component {
        id: pdfComponent
        PdfViewer { windowState: pane.windowState }
    }
    Component {
        id: richComponent
        RichTextViewer {
            windowState: pane.windowState
            onLoadFailed: paneController.reportRichPreviewFailure()
        }
    }
    Component {
        id: sectionsComponent
        SectionsViewer { controller: paneController }
    }
}

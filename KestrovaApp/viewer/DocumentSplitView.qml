import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// The right column: the window's document under a header row, in the viewer its type calls
// for (PDF pages, the formatted preview, or the indexed sections), jumping to the cited passage.
Rectangle {
    id: pane

    required property WindowViewState windowState
    readonly property var document: windowState.activeViewerDocument
    readonly property var target: windowState.activeCitationTarget
    readonly property alias controller: paneController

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
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 24
            color: Theme.controlBackground

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 8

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
                    Text {
                        objectName: "viewerDocumentTitle"
                        Layout.fillWidth: true
                        text: paneController.hasDocument ? pane.document.title : "No Document Selected"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.headlineSize
                        font.weight: Font.DemiBold
                        color: paneController.hasDocument ? Theme.primaryText : Theme.secondaryText
                    }
                    Text {
                        objectName: "viewerDocumentSubtitle"
                        Layout.fillWidth: true
                        visible: paneController.hasDocument
                        text: paneController.subtitle
                        textFormat: Text.PlainText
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
                            onClicked: paneController.preferSectionsView = modelData
                        }
                    }
                    PlainToolTip {
                        visible: pickerHover.hovered
                        delay: 600
                        text: paneController.isPDF
                              ? "Switch between PDF view and extracted/OCR text"
                              : "Switch between formatted document preview and indexed AI sections"
                    }
                    HoverHandler { id: pickerHover }
                }
                Row {
                    visible: pane.target.kind !== undefined
                    spacing: 6
                    CitationPillView {
                        objectName: "headerCitationPill"
                        anchors.verticalCenter: parent.verticalCenter
                        anchor: pane.target
                        onClicked: paneController.reopenCitation()
                    }
                    AbstractButton {
                        objectName: "clearCitationButton"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 14
                        implicitHeight: 14
                        hoverEnabled: true
                        contentItem: Icon { name: "xmark.circle.fill"; size: 12; color: Theme.secondaryText }
                        onClicked: paneController.clearCitation()
                        PlainToolTip {
                            visible: parent.hovered
                            delay: 600
                            text: "Clear citation highlight"
                        }
                    }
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
                case "pdf": return pdfComponent
                case "rich": return richComponent
                case "sections": return sectionsComponent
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
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "No Document Selected"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Theme.secondaryText
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Select a document from the sidebar or click a citation in the chat to view."
                    textFormat: Text.PlainText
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

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// Under the chat header: the documents the window's chat reads, as chips that show a document
// in the pane or detach it, and the button that opens the document selection popover.
Rectangle {
    id: bar

    required property DocumentChoice choice
    readonly property KeyedRowModel attached: choice.attachedDocumentRows
    // The popover's upload button: the window opens its file importer for the chat.
    signal uploadRequested()

    implicitHeight: row.implicitHeight + 16
    color: Qt.rgba(Theme.controlBackground.r, Theme.controlBackground.g,
                   Theme.controlBackground.b, 0.65)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        Row {
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "doc.on.doc"
                size: Theme.captionSize + 1
                color: Theme.secondaryText
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: "Sources:"
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: Theme.secondaryText
            }
        }

        PlainLabel {
            objectName: "noneAttached"
            visible: bar.attached.count === 0
            Layout.fillWidth: true
            text: "None attached (General chat)"
            elide: Text.ElideRight
            font.pixelSize: Theme.captionSize
            font.italic: true
            color: Theme.secondaryText
        }

        // Only the chips in sight exist: a chat may read thousands of documents.
        ListView {
            id: chips
            objectName: "attachedChips"
            visible: bar.attached.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: currentItem ? currentItem.implicitHeight : 24
            orientation: ListView.Horizontal
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: bar.attached
            delegate: DocumentChip {
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                onShowRequested: bar.choice.showDocument(document.id)
                onRemoveRequested: bar.choice.toggle(document.id)
            }
        }

        ProminentButton {
            id: addButton
            objectName: "addDocsButton"
            Layout.alignment: Qt.AlignVCenter
            leftPadding: 10
            rightPadding: 10
            topPadding: 4
            bottomPadding: 4
            text: "Add / Select Docs"
            iconName: "plus.circle.fill"
            onClicked: bar.choice.toggleDocSelectorPopover()

            DocumentSelectionPopover {
                id: popover
                objectName: "docSelectorPopover"
                choice: bar.choice
                // Below the button, its right edge under the button's, kept in the window.
                x: addButton.width - width
                y: addButton.height + 6
                onUploadRequested: bar.uploadRequested()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// The popover of "Add / Select Docs": every document of the window's Matter with a check mark
// for those the chat reads, "All" and "Clear", and an upload button whose files are attached
// to the chat. Open while the choice's isShowingDocSelectorPopover is.
Popup {
    id: popover

    required property DocumentChoice choice
    readonly property KeyedRowModel rows: choice.matterDocumentRows
    // Asks the window to open its file importer for the chat.
    signal uploadRequested()

    width: 340
    padding: 14
    // A press on the button that opened it is the button's (it toggles); elsewhere it closes.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    onClosed: choice.isShowingDocSelectorPopover = false
    Connections {
        target: popover.choice
        function onIsShowingDocSelectorPopoverChanged() {
            if (popover.choice.isShowingDocSelectorPopover) {
                popover.open()
            } else {
                popover.close()
            }
        }
    }

    background: Rectangle {
        color: Theme.textBackground
        radius: 10
        border.width: 1
        border.color: Theme.divider
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            PlainLabel {
                Layout.fillWidth: true
                text: "Select Matter Files for This Chat"
                elide: Text.ElideRight
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
            }
            LinkButton {
                objectName: "attachAllButton"
                visible: popover.rows.count > 0
                text: "All"
                onClicked: popover.choice.attachAll()
            }
            LinkButton {
                objectName: "detachAllButton"
                visible: popover.rows.count > 0
                text: "Clear"
                onClicked: popover.choice.detachAll()
            }
        }

        Divider { Layout.fillWidth: true }

        // Only the rows in sight exist: a Matter may hold thousands of documents.
        ListView {
            id: list
            objectName: "selectionRows"
            visible: popover.rows.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 240)
            spacing: 6
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: popover.rows
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > 240 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            delegate: DocumentSelectionRow {
                width: list.width
                onClicked: popover.choice.toggle(document.id)
            }
        }
        PlainLabel {
            objectName: "noFilesText"
            visible: popover.rows.count === 0
            Layout.fillWidth: true
            topPadding: 8
            bottomPadding: 8
            text: popover.choice.noFilesText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }

        Divider { Layout.fillWidth: true }

        ProminentButton {
            objectName: "popoverUploadButton"
            Layout.fillWidth: true
            topPadding: 8
            bottomPadding: 8
            text: "Upload New File(s) to This Chat..."
            iconName: "doc.badge.plus"
            onClicked: {
                popover.choice.closeForUpload()
                popover.uploadRequested()
            }
        }
    }
}

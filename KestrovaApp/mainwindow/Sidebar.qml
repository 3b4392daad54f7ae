import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel

// The left column. For now: the active Matter and the two ways to pick files to import into
// this window's chat; the Matter menu, the chat list and the library come later.
Rectangle {
    id: sidebar

    required property MainWindowController controller
    signal pickFilesRequested()
    signal pickFolderRequested()

    color: Theme.controlBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Text {
            objectName: "matterName"
            Layout.fillWidth: true
            text: AppState.activeMatter.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "pickFilesButton"
                Layout.fillWidth: true
                text: "Files..."
                font.pixelSize: Theme.captionSize
                ToolTip.visible: hovered
                ToolTip.text: "Upload document to Library and attach to this chat"
                onClicked: sidebar.pickFilesRequested()
            }
            Button {
                objectName: "pickFolderButton"
                Layout.fillWidth: true
                text: "Folder..."
                font.pixelSize: Theme.captionSize
                ToolTip.visible: hovered
                ToolTip.text: "Upload document to Library and attach to this chat"
                onClicked: sidebar.pickFolderRequested()
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: AppState.isIngesting
            text: "Importing..."
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
        Item { Layout.fillHeight: true }
    }
}

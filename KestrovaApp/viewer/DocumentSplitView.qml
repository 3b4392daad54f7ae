import QtQuick
import QtQuick.Layouts
import Vantorel

// The right column: the document the window shows. For now its title and type; the viewer
// that opens the cited passage comes later.
Rectangle {
    id: pane

    required property WindowViewState windowState
    readonly property var document: windowState.activeViewerDocument

    color: Theme.textBackground

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: pane.document.symbolName || "doc"
            size: 36
            color: Theme.secondaryText
        }
        Text {
            objectName: "viewerDocumentTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: pane.document.title || "No document selected"
            textFormat: Text.PlainText
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: pane.document.id !== undefined
            text: (pane.document.fileType || "").toUpperCase() + " · "
                  + (pane.document.totalPagesOrSections || 0)
                  + (pane.document.fileType === "pdf" ? " pages" : " sections")
            textFormat: Text.PlainText
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }
}

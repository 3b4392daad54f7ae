import QtQuick
import QtQuick.Dialogs
import Vantorel

// The save dialog of a chat export: opens on the chat's suggested file, and on OK hands the
// chosen file to the controller, which writes it. Cancel does nothing.
FileDialog {
    id: dialog

    required property MainWindowController controller
    property string sessionId

    function openFor(id) {
        dialog.sessionId = id
        dialog.selectedFile = controller.exportSuggestedFile(id)
        dialog.open()
    }

    title: "Export Chat"
    fileMode: FileDialog.SaveFile
    acceptLabel: "Save"
    defaultSuffix: "md"
    nameFilters: ["Markdown (*.md)", "Plain text (*.txt)", "All files (*)"]
    onAccepted: controller.exportSession(sessionId, selectedFile)
}

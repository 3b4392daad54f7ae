import QtQuick
import Vantorel.MainWindow

// The save panel of a chat export: opens in the documents folder on the chat's suggested file
// name, and on Save hands the chosen file to the controller, which writes it. Cancel does
// nothing.
SavePanel {
    id: dialog

    required property MainWindowController controller
    property string sessionId

    function openFor(id) {
        dialog.sessionId = id
        dialog.present(controller.exportSuggestedFile(id))
    }

    title: "Export Chat"
    onSaved: file => controller.exportSession(sessionId, file)
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls

// Asks before something is deleted for good: a title, what goes with it, Cancel and Delete.
Dialog {
    id: confirm

    property string message
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 16

    onAccepted: confirm.confirmed()

    contentItem: PlainLabel {
        objectName: "confirmMessage"
        text: confirm.message
        wrapMode: Text.Wrap
        font.pixelSize: Theme.captionSize
        color: Theme.secondaryText
    }
    footer: DialogButtonBox {
        Button {
            objectName: "confirmCancelButton"
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        DestructiveButton {
            objectName: "confirmDeleteButton"
            text: "Delete"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}

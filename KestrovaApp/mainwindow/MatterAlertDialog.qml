import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls

// One of the window's Matter alerts: a title, an optional message, a name field and two
// buttons. Shown while `shown` is true; closing it any way counts as Cancel.
Dialog {
    id: alert

    property bool shown
    property string message
    property string placeholder
    property string draft
    property string confirmText
    signal draftEdited(string text)
    signal confirmed()
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 16

    onShownChanged: shown ? open() : close()
    // The name is what the alert asks for: typing goes to the field at once, Return confirms.
    onOpened: nameField.forceActiveFocus()
    onRejected: alert.cancelled()
    onAccepted: alert.confirmed()

    contentItem: ColumnLayout {
        spacing: 10
        PlainLabel {
            objectName: "alertMessage"
            visible: alert.message.length > 0
            Layout.fillWidth: true
            text: alert.message
            wrapMode: Text.Wrap
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
        TextField {
            id: nameField
            objectName: "alertNameField"
            Layout.fillWidth: true
            placeholderText: alert.placeholder
            Accessible.name: alert.title
            text: alert.draft
            onTextEdited: alert.draftEdited(text)
            onAccepted: alert.accept()
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "alertCancelButton"
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "alertConfirmButton"
            text: alert.confirmText
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}

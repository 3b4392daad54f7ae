import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Vantorel.Controls
import Vantorel.MainWindow

// A save panel: the folder shown (its path above, its files below, both from `folder`), a
// "File name" field and Save. Save, or Return in the field, saves exactly the name typed (an
// absolute path or a path from the folder shown is taken as such; a folder is opened instead),
// and asks before an existing file is replaced. `saved` gives the file; every other way of
// closing it emits `cancelled`.
Dialog {
    id: panel

    property url folder
    // The file the name typed means in the folder shown (not yet checked for a replace).
    readonly property url selectedFile: SaveLocation.target(nameField.text, folder).url
    property url pendingFile
    property string proposedName
    property bool savedFile: false

    signal saved(url file)
    signal cancelled()

    // Opens on `suggested`: its folder is shown and its name typed, ready to change.
    function present(suggested) {
        folder = SaveLocation.folderOf(suggested)
        proposedName = SaveLocation.fileName(suggested)
        nameField.text = proposedName
        savedFile = false
        open()
    }

    function save() {
        const target = SaveLocation.target(nameField.text, folder)
        if (!target.valid) {
            return
        }
        if (target.isFolder) {
            // A folder typed or picked is opened, and the name offered again.
            folder = target.url
            nameField.text = proposedName
            return
        }
        if (target.exists) {
            pendingFile = target.url
            replaceQuestion.open()
            return
        }
        finish(target.url)
    }

    function finish(file) {
        savedFile = true
        close()
        saved(file)
    }

    anchors.centerIn: Overlay.overlay
    width: Math.min(600, Overlay.overlay ? Overlay.overlay.width - 40 : 600)
    height: Math.min(440, Overlay.overlay ? Overlay.overlay.height - 40 : 440)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 12

    onOpened: {
        nameField.forceActiveFocus()
        // The name is ready to be typed over; its extension stays.
        const dot = nameField.text.lastIndexOf(".")
        nameField.select(0, dot > 0 ? dot : nameField.text.length)
    }
    onClosed: {
        replaceQuestion.close()
        if (!savedFile) {
            cancelled()
        }
    }

    header: Label {
        text: panel.title
        horizontalAlignment: Text.AlignHCenter
        font.bold: true
        padding: 10
    }

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Button {
                objectName: "savePanelUpButton"
                text: "Up"
                Accessible.name: "Enclosing Folder"
                enabled: SaveLocation.localPath(panel.folder) !== "/"
                onClicked: panel.folder = SaveLocation.folderOf(panel.folder)
            }
            Label {
                objectName: "savePanelFolder"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: SaveLocation.localPath(panel.folder)
                elide: Text.ElideMiddle
                Accessible.name: "Folder " + text
            }
        }

        Frame {
            Layout.fillWidth: true
            Layout.fillHeight: true
            padding: 1

            ListView {
                id: listing
                objectName: "savePanelListing"
                anchors.fill: parent
                clip: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Accessible.name: "Files"
                Accessible.role: Accessible.List
                // Shown only once the folder in the path bar is read: before that the model
                // still lists the working folder, or the folder shown before.
                visible: panel.folder.toString() !== ""
                         && folderModel.status === FolderListModel.Ready
                model: FolderListModel {
                    id: folderModel
                    folder: panel.folder
                    showDirsFirst: true
                    showHidden: false
                    showDotAndDotDot: false
                    sortCaseSensitive: false
                }
                delegate: ItemDelegate {
                    id: entry
                    required property string fileName
                    required property url fileUrl
                    required property bool fileIsDir
                    required property int index
                    width: ListView.view.width
                    text: fileName
                    // Marked only while the list is used: the name field, not a listed file,
                    // says what Save writes.
                    highlighted: ListView.isCurrentItem && listing.activeFocus
                    Accessible.name: (fileIsDir ? "Folder " : "File ") + fileName
                    contentItem: RowLayout {
                        spacing: 6
                        Icon {
                            name: entry.fileIsDir ? "folder" : "doc"
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: entry.fileName
                            elide: Text.ElideRight
                        }
                    }
                    // A folder opens; a file only lends its name to the field, so nothing is
                    // written over it without Save and the question.
                    function choose() {
                        if (fileIsDir) {
                            panel.folder = fileUrl
                        } else {
                            nameField.text = fileName
                            nameField.forceActiveFocus()
                        }
                    }
                    onClicked: {
                        listing.currentIndex = index
                        choose()
                    }
                    Keys.onReturnPressed: choose()
                    Keys.onEnterPressed: choose()
                }
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Label {
                text: "File name"
            }
            TextField {
                id: nameField
                objectName: "savePanelNameField"
                Layout.fillWidth: true
                Accessible.name: "File name"
                selectByMouse: true
                onAccepted: panel.save()
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "savePanelCancelButton"
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "savePanelSaveButton"
            text: "Save"
            enabled: nameField.text.trim().length > 0
            // Not the accept role: the panel closes only once the file is known to be right.
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: panel.save()
        }
    }

    Dialog {
        id: replaceQuestion
        objectName: "savePanelReplaceQuestion"
        parent: panel.contentItem
        anchors.centerIn: parent
        width: Math.min(420, panel.width - 40)
        modal: true
        closePolicy: Popup.CloseOnEscape
        padding: 16
        onOpened: keepButton.forceActiveFocus()
        onClosed: {
            panel.pendingFile = ""
            // Back to the name, to change it or to save again.
            if (panel.opened) {
                nameField.forceActiveFocus()
            }
        }

        contentItem: Text {
            objectName: "savePanelReplaceText"
            textFormat: Text.PlainText
            text: SaveLocation.replaceQuestion(panel.pendingFile)
            wrapMode: Text.Wrap
            font.bold: true
            color: Theme.primaryText
        }
        footer: DialogButtonBox {
            Button {
                id: keepButton
                objectName: "savePanelKeepButton"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                objectName: "savePanelReplaceButton"
                text: "Replace"
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    const file = panel.pendingFile
                    replaceQuestion.close()
                    panel.finish(file)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.MainWindow

// What an empty chat shows until its first question: the documents it will read, or, with
// none attached, a card to upload files or pick them from the Matter; and the way to the
// local models.
ColumnLayout {
    id: placeholder

    required property DocumentChoice choice
    readonly property KeyedRowModel attached: choice.attachedDocumentRows
    readonly property KeyedRowModel rows: choice.matterDocumentRows
    // Asks the window to open its file importer for the chat.
    signal uploadRequested()

    spacing: 16

    ColumnLayout {
        objectName: "readyToChat"
        visible: placeholder.attached.count > 0
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        spacing: 10
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "checkmark.bubble.fill"
            size: 38
            color: Theme.accent
        }
        PlainLabel {
            objectName: "readyText"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: placeholder.choice.readyText
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
        }
        PlainLabel {
            objectName: "attachedTitles"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: placeholder.choice.attachedTitles
            font.pixelSize: Theme.captionSize
            color: Theme.secondaryText
        }
    }

    Rectangle {
        objectName: "focusedChatCard"
        visible: placeholder.attached.count === 0
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: 520
        implicitHeight: card.implicitHeight + 40
        radius: 12
        color: Qt.rgba(Theme.controlBackground.r, Theme.controlBackground.g,
                       Theme.controlBackground.b, 0.6)
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                              Theme.secondaryText.b, 0.15)

        ColumnLayout {
            id: card
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "doc.text.magnifyingglass"
                size: 40
                color: Theme.accent
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: "Start a Focused Chat"
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Select which files from your Library this chat should read, or upload new files directly."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
            ProminentButton {
                objectName: "placeholderUploadButton"
                Layout.alignment: Qt.AlignHCenter
                font.pixelSize: Theme.bodySize
                topPadding: 6
                bottomPadding: 6
                text: "Upload File(s) to This Chat"
                iconName: "doc.badge.plus"
                onClicked: placeholder.uploadRequested()
            }
            Rectangle {
                objectName: "pickList"
                visible: placeholder.rows.count > 0
                Layout.fillWidth: true
                implicitHeight: pick.implicitHeight + 24
                radius: 10
                color: Qt.rgba(Theme.controlBackground.r, Theme.controlBackground.g,
                               Theme.controlBackground.b, 0.5)
                ColumnLayout {
                    id: pick
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        PlainLabel {
                            Layout.fillWidth: true
                            text: placeholder.choice.pickListHeader
                            elide: Text.ElideRight
                            font.pixelSize: Theme.captionSize
                            font.weight: Font.DemiBold
                            color: Theme.secondaryText
                        }
                        LinkButton {
                            objectName: "includeAllButton"
                            text: placeholder.choice.includeAllText
                            onClicked: placeholder.choice.attachAll()
                        }
                    }
                    // Only the rows in sight exist (a Matter may hold thousands of
                    // documents); the list scrolls once it is taller than a few rows.
                    ListView {
                        id: pickRows
                        objectName: "pickRows"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(contentHeight, 320)
                        spacing: 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: placeholder.rows
                        delegate: PickListRow {
                            width: pickRows.width
                            onClicked: placeholder.choice.toggle(document.id)
                        }
                    }
                }
            }
        }
    }

    IconCaptionButton {
        objectName: "installModelsButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Install / Manage Local Models (Qwen)..."
        iconName: "arrow.down.circle"
        onClicked: placeholder.choice.showSetupWizard()
    }
}

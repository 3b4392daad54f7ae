import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State
import Vantorel.MainWindow

// The bottom of the sidebar: uploading files or a folder into this chat, the indexing line,
// and the status line (Strict Local Mode, the information sheet, the machine's memory).
Rectangle {
    id: footer

    signal pickFilesRequested()
    signal pickFolderRequested()
    signal promptSettingsRequested()
    // Where Tab lands coming from the list above.
    readonly property Item firstControl: pickFiles

    implicitHeight: column.implicitHeight + 24
    color: Theme.controlBackground

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            IconCaptionButton {
                id: pickFiles
                objectName: "pickFilesButton"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 120
                topPadding: 6
                bottomPadding: 6
                iconName: "doc.badge.plus"
                text: "Upload Documents"
                help: "Upload files or folders (or drag and drop anywhere)"
                font.pixelSize: Theme.bodySize
                font.weight: Font.Medium
                onClicked: footer.pickFilesRequested()
            }
            IconCaptionButton {
                objectName: "pickFolderButton"
                implicitWidth: 36
                topPadding: 6
                bottomPadding: 6
                iconName: "folder"
                help: "Upload a folder (or drag and drop anywhere)"
                onClicked: footer.pickFolderRequested()
            }
        }

        RowLayout {
            objectName: "indexingLine"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            visible: AppState.isIngesting
            spacing: 8
            LowRateBusyIndicator {
                running: parent.visible
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
            }
            PlainLabel {
                text: "Indexing document..."
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }
        }

        // The status line. This platform's fonts run wider than the ones the line was drawn
        // for: where the memory line cannot stand beside the buttons at 0.85 of its size (the
        // default sidebar with Local Mode OFF), it takes a line of its own under them instead
        // of being cut.
        GridLayout {
            id: status
            objectName: "statusLine"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            readonly property bool memoryInRow:
                localMode.implicitWidth + 4 + info.implicitWidth + 3 * columnSpacing
                + memoryLine.implicitWidth * 0.85 <= width
            columns: memoryInRow ? 4 : 3
            columnSpacing: 6
            rowSpacing: 2

            AbstractButton {
                id: localMode
                objectName: "strictLocalModeButton"
                Layout.minimumWidth: implicitWidth
                readonly property color tint: AppState.isStrictLocalMode ? Theme.green : Theme.orange
                text: AppState.isStrictLocalMode ? "Local Mode: ON" : "Local Mode: OFF"
                Accessible.name: text
                Accessible.description: localModeHelp.text
                leftPadding: 8
                rightPadding: 8
                topPadding: 4
                bottomPadding: 4
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(localMode.tint.r, localMode.tint.g, localMode.tint.b, 0.12)
                }
                contentItem: Row {
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: localMode.tint
                    }
                    PlainLabel {
                        objectName: "strictLocalModeText"
                        text: localMode.text
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.DemiBold
                        color: localMode.tint
                    }
                }
                PlainToolTip {
                    id: localModeHelp
                    visible: localMode.hovered
                    delay: 600
                    text: "Configure Strict Local Mode and Inference Engine"
                }
                onClicked: footer.promptSettingsRequested()
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4; Layout.preferredWidth: 4 }
            AbstractButton {
                id: info
                objectName: "informationButton"
                Layout.minimumWidth: implicitWidth
                text: "Info"
                Accessible.name: text
                Accessible.description: infoHelp.text
                leftPadding: 7
                rightPadding: 7
                topPadding: 3
                bottomPadding: 3
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(Theme.purple.r, Theme.purple.g, Theme.purple.b, 0.12)
                }
                contentItem: PlainLabel {
                    text: info.text
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.DemiBold
                    color: Theme.purple
                }
                PlainToolTip {
                    id: infoHelp
                    visible: info.hovered
                    delay: 600
                    text: "Software updates, privacy policy and terms of use"
                }
                onClicked: AppState.activeCommercialSheet = SheetTab.Updates
            }
            PlainLabel {
                id: memoryLine
                objectName: "memoryLine"
                // Beside the buttons it gives way first when the column is narrow: shrinks its
                // type, then is cut.
                Layout.columnSpan: status.memoryInRow ? 1 : 3
                Layout.fillWidth: true
                Layout.minimumWidth: 20
                Layout.maximumWidth: status.memoryInRow ? implicitWidth : -1
                Layout.preferredWidth: implicitWidth
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: SidebarText.memory(AppState.hardwareRAM)
                elide: Text.ElideRight
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(Theme.caption2Size * 0.85)
                font.pixelSize: Theme.caption2Size
                color: Theme.secondaryText
            }
        }
    }
}

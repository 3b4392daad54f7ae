import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantorel.Controls
import Vantorel.State

// The Updates tab: the running version and the check's button, the Strict Local Mode notice,
// the check's status line, the newer release with its notes and download button, and the
// diagnostics export. It follows AppState's update state and keeps none of its own.
ColumnLayout {
    id: tab

    readonly property updateInfoRecord info: AppState.maintenance.availableUpdateInfo
    readonly property bool hasUpdate: info.found
    signal exportRequested()

    spacing: 14

    RowLayout {
        objectName: "updatesHeader"
        Layout.fillWidth: true
        Layout.margins: 2
        ColumnLayout {
            spacing: 2
            PlainLabel {
                text: "Software Updates"
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
            }
            PlainLabel {
                objectName: "currentVersionText"
                text: "Current version: v" + AppState.appVersionString
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
        }
        Item { Layout.fillWidth: true }
        LowRateBusyIndicator {
            objectName: "updateProgress"
            visible: AppState.maintenance.isCheckingForUpdates
            running: visible
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            padding: 0
        }
        ProminentButton {
            objectName: "checkForUpdatesButton"
            text: "Check for Updates"
            enabled: !AppState.maintenance.isCheckingForUpdates
            onClicked: AppState.checkForUpdates("")
        }
    }

    Rectangle {
        objectName: "strictLocalNotice"
        visible: AppState.isStrictLocalMode
        Layout.fillWidth: true
        implicitHeight: noticeRow.implicitHeight + 20
        radius: 8
        color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.08)
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: "lock.shield.fill"
                size: Theme.captionSize + 3
                color: Theme.green
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: "Strict Local Mode is enabled. Outbound update checks are blocked until Strict Local Mode is turned off in Settings."
                wrapMode: Text.Wrap
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
        }
    }

    Rectangle {
        objectName: "updateStatusBox"
        visible: AppState.maintenance.updateStatusMessage.length > 0
        Layout.fillWidth: true
        implicitHeight: statusText.implicitHeight + 20
        radius: 8
        color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.08)
        PlainLabel {
            id: statusText
            objectName: "updateStatusText"
            anchors.fill: parent
            anchors.margins: 10
            text: AppState.maintenance.updateStatusMessage
            wrapMode: Text.Wrap
            font.pixelSize: Theme.captionSize
            color: tab.hasUpdate ? Theme.primaryText : Theme.secondaryText
        }
    }

    Rectangle {
        objectName: "releaseBox"
        visible: tab.hasUpdate
        Layout.fillWidth: true
        implicitHeight: releaseColumn.implicitHeight + 24
        radius: 8
        color: Theme.controlBackground
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.2)
        ColumnLayout {
            id: releaseColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                PlainLabel {
                    objectName: "releaseNotesTitle"
                    Layout.fillWidth: true
                    text: "Release Notes \u2014 v" + tab.info.versionString
                    elide: Text.ElideRight
                    font.pixelSize: Theme.subheadlineSize
                    font.weight: Font.DemiBold
                }
                ProminentButton {
                    objectName: "downloadButton"
                    visible: tab.info.hasDownloadButton
                    text: "Download v" + tab.info.versionString
                    onClicked: AppState.openAvailableUpdateDownload()
                }
            }
            // The feed's notes as written: never parsed, so nothing in them is markup or a link.
            TextEdit {
                objectName: "releaseNotesText"
                visible: tab.info.hasReleaseNotes
                Layout.fillWidth: true
                textFormat: TextEdit.PlainText
                text: visible ? tab.info.releaseNotes : ""
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: Theme.captionSize
                color: Theme.primaryText
                selectionColor: Theme.accent
            }
        }
    }

    Divider { Layout.fillWidth: true }

    RowLayout {
        objectName: "diagnosticsRow"
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel {
                text: "Diagnostics"
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Exports app/OS metadata, counts, hostnames, and redacted Ollama log tail. Never includes API keys or chat text."
                wrapMode: Text.Wrap
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
        }
        Button {
            objectName: "exportDiagnosticsButton"
            text: "Export Diagnostics..."
            font.pixelSize: Theme.captionSize
            onClicked: tab.exportRequested()
        }
    }
}

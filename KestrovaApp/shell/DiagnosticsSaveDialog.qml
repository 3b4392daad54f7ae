import QtQuick
import QtQuick.Dialogs
import Vantorel

// The save panel of the diagnostics report. begin() has the report gathered first (stamped
// with the moment of the request), then asks where to save it; a cancel drops the report.
// The outcome of the save arrives in the window's banners.
FileDialog {
    id: dialog

    // Set between begin() and the report's arrival, so only the panel that was asked opens.
    property bool awaitingReport: false

    function begin() {
        awaitingReport = true
        AppState.presentDiagnosticsSavePanel()
    }

    title: "Export Diagnostics"
    fileMode: FileDialog.SaveFile
    acceptLabel: "Save"
    nameFilters: ["Text files (*.txt)", "All files (*)"]
    defaultSuffix: "txt"
    currentFile: AppState.proposedDiagnosticsFile()

    onAccepted: AppState.saveDiagnosticsReport(selectedFile)
    onRejected: AppState.discardDiagnosticsReport()

    Connections {
        target: AppState
        function onDiagnosticsReportReady() {
            if (dialog.awaitingReport) {
                dialog.awaitingReport = false
                dialog.open()
            }
        }
    }
}

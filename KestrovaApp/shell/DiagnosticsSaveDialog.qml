import QtQuick
import Vantorel.State
import Vantorel.MainWindow

// The save panel of the diagnostics report. begin() has the report gathered first (stamped
// with the moment of the request), then asks where to save it; a cancel drops the report.
// The outcome of the save arrives in the window's banners.
SavePanel {
    id: dialog

    // Set between begin() and the report's arrival, so only the panel that was asked opens.
    property bool awaitingReport: false

    function begin() {
        awaitingReport = true
        AppState.presentDiagnosticsSavePanel()
    }

    title: "Export Diagnostics"
    onSaved: file => AppState.saveDiagnosticsReport(file)
    onCancelled: AppState.discardDiagnosticsReport()

    Connections {
        target: AppState.maintenance
        function onDiagnosticsReportReady() {
            if (dialog.awaitingReport) {
                dialog.awaitingReport = false
                dialog.present(SaveLocation.inStartFolder("Vantorel-Diagnostics.txt"))
            }
        }
    }
}

/*
 * Keeps the progress of an update check and one gathered report. Each update method changes its
 * fields first and emits afterwards, so a handler reads the finished state.
 */
#include "KestrovaApp/state/MaintenanceState.h"

namespace vantorel {

void MaintenanceState::beginUpdateCheck() {
    m_isCheckingForUpdates = true;
    m_updateStatusMessage.clear();
    Q_EMIT updateStateChanged();
}

void MaintenanceState::showUpdateOutcome(UpdateInfoRecord updateInfo, QString statusMessage) {
    m_availableUpdateInfo = std::move(updateInfo);
    m_updateStatusMessage = std::move(statusMessage);
    m_isCheckingForUpdates = false;
    Q_EMIT updateStateChanged();
}

void MaintenanceState::holdDiagnosticsReport(std::string report) {
    m_pendingDiagnosticsReport = std::move(report);
    Q_EMIT diagnosticsReportReady();
}

std::optional<std::string> MaintenanceState::takeDiagnosticsReport() {
    // Empties the slot while returning it, so a second call gets nothing.
    return std::exchange(m_pendingDiagnosticsReport, std::nullopt);
}

void MaintenanceState::discardDiagnosticsReport() {
    // Clearing the slot alone would let a report still being gathered count later.
    m_diagnosticsReports.supersede();
    m_pendingDiagnosticsReport.reset();
}

} // namespace vantorel

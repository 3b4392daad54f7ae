// The state of the update check and the diagnostics report: whether a check runs, its status
// line and the release it found, and the gathered report waiting for the save panel. AppState
// starts the checks and the reports and publishes their outcomes here.
// `availableUpdateInfo` (not `found`: none) is the found release as the Updates tab shows it.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/UpdateCheckOutcome.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace vantorel {

class MaintenanceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the one maintenance state")
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY updateStateChanged)
    Q_PROPERTY(QString updateStatusMessage READ updateStatusMessage NOTIFY updateStateChanged)
    Q_PROPERTY(vantorel::UpdateInfoRecord availableUpdateInfo READ availableUpdateInfo NOTIFY
                   updateStateChanged)

public:
    explicit MaintenanceState(QObject* parent = nullptr) : QObject(parent) {}

    bool isCheckingForUpdates() const { return m_isCheckingForUpdates; }
    QString updateStatusMessage() const { return m_updateStatusMessage; }
    UpdateInfoRecord availableUpdateInfo() const { return m_availableUpdateInfo; }
    // A check begins: its status line is cleared.
    void beginUpdateCheck();
    // A check ended (or could not begin): its outcome is shown.
    void showUpdateOutcome(UpdateInfoRecord updateInfo, QString statusMessage);
    // The checks asked for: an outcome counts only while its check is the newest.
    RequestSeries& updateChecks() { return m_updateChecks; }

    // The reports asked for: a report counts only while it is the newest and not discarded.
    RequestSeries& diagnosticsReports() { return m_diagnosticsReports; }
    // The gathered report, until it is saved or discarded.
    void holdDiagnosticsReport(std::string report);
    std::optional<std::string> takeDiagnosticsReport();
    void discardDiagnosticsReport();

Q_SIGNALS:
    void updateStateChanged();
    // A gathered report waits for the save panel.
    void diagnosticsReportReady();
    // One save of the report ended (written or failed).
    void diagnosticsExportFinished();

private:
    bool m_isCheckingForUpdates = false;
    QString m_updateStatusMessage;
    UpdateInfoRecord m_availableUpdateInfo;
    RequestSeries m_updateChecks;
    RequestSeries m_diagnosticsReports;
    std::optional<std::string> m_pendingDiagnosticsReport;
};

} // namespace vantorel

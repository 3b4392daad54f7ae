// AppState's maintenance operations: the update check, the diagnostics report and its export,
// and the legal texts. Each waits on a worker (network, database, files) and publishes back
// here; an outcome that arrives after shutdown, or after a newer request of its kind, is dropped.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/runs/MainThreadPost.h"
#include "KestrovaApp/shell/DiagnosticsGathering.h"
#include "KestrovaApp/shell/MaintenanceBuildSettings.h"
#include "KestrovaApp/shell/UpdateCheckOutcome.h"
#include "KestrovaApp/state/RecordMaps.h"

#include "KestrovaEngine/maintenance/AppUpdateChecker.h"
#include "KestrovaEngine/maintenance/LegalDocuments.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/SupportFolder.h"
#include "KestrovaEngine/inference/InferenceService.h"

#include <QDesktopServices>
#include <QDir>
#include <QThreadPool>

namespace vantorel {

void AppState::initMaintenance(AppEnvironment& environment) {
    m_maintenance = std::move(environment.maintenance);
    if (!m_maintenance.updateSession) {
        m_maintenance.updateSession = kestrova::HttpSession::shared();
    }
    if (!m_maintenance.legalShareFolder) {
        m_maintenance.legalShareFolder = kestrova::LegalDocuments::installedShareFolder();
    }
    if (!m_maintenance.homeFolder) {
        m_maintenance.homeFolder = std::filesystem::path(QDir::homePath().toStdString());
    }
    m_maintenanceSupportFolder =
        environment.supportFolder.value_or(kestrova::applicationSupportDirectory());
}

QString AppState::appVersionString() const {
    const QString version = QString::fromUtf8(build::applicationVersion).trimmed();
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

// --- update check ---

void AppState::checkForUpdates(const QString& feedURL) {
    if (m_isCheckingForUpdates || m_isShutDown) {
        return;
    }
    const std::optional<kestrova::WebAddress> feed = chosenUpdateFeed(feedURL);
    if (!feed || !kestrova::AppUpdateChecker::isValidHTTPSURL(*feed)) {
        m_availableUpdateInfo.clear();
        m_updateStatusMessage = QStringLiteral("Update feed URL must use HTTPS.");
        Q_EMIT updateStateChanged();
        return;
    }
    m_isCheckingForUpdates = true;
    m_updateStatusMessage.clear();
    Q_EMIT updateStateChanged();

    const std::string runningVersion = ss(appVersionString());
    const bool isStrictLocalMode = m_isStrictLocalMode;
    const std::uint64_t generation = ++m_updateCheckGeneration;
    std::shared_ptr<kestrova::HttpSession> session = m_maintenance.updateSession;
    QPointer<AppState> self(this);
    QThreadPool::globalInstance()->start([self, runningVersion, feed = *feed, isStrictLocalMode,
                                          session, generation, stop = m_maintenanceStop.get_token()] {
        UpdateCheckOutcome outcome =
            runUpdateCheck(runningVersion, feed, isStrictLocalMode, *session, stop);
        postToMainThread(self, [generation, outcome = std::move(outcome)](AppState& state) {
            if (generation != state.m_updateCheckGeneration || state.m_isShutDown) {
                return;
            }
            state.m_availableUpdateInfo = outcome.updateInfo;
            state.m_updateStatusMessage = outcome.statusMessage;
            state.m_isCheckingForUpdates = false;
            Q_EMIT state.updateStateChanged();
        });
    });
}

void AppState::openAvailableUpdateDownload() const {
    if (!m_availableUpdateInfo.value(QStringLiteral("hasDownloadButton")).toBool()) {
        return;
    }
    const auto address =
        kestrova::WebAddress::parse(ss(m_availableUpdateInfo.value(QStringLiteral("downloadURL")).toString()));
    if (address && kestrova::AppUpdateChecker::isValidHTTPSURL(*address)) {
        QDesktopServices::openUrl(QUrl(qs(address->absoluteString()), QUrl::StrictMode));
    }
}

// --- diagnostics report ---

void AppState::presentDiagnosticsSavePanel() {
    if (m_isShutDown) {
        return;
    }
    DiagnosticsRequest request;
    request.requestedAt = std::chrono::system_clock::now();
    kestrova::DiagnosticsInputs& inputs = request.inputs;
    inputs.appVersion = ss(appVersionString());
    inputs.hardwareRAMGB = m_hardwareRAM;
    inputs.selectedEngine = std::string(rawValue(m_selectedEngineType));
    inputs.isStrictLocalMode = m_isStrictLocalMode;
    inputs.obfuscateCloudPII = m_obfuscateCloudPII;
    if (m_selectedEngineType == EngineType::cloud) {
        inputs.providerName = std::string(kestrova::rawValue(m_selectedCloudProvider));
        // The report keeps only its host.
        inputs.endpointHostOnly = m_cloudBaseURL;
    }
    for (const auto& document : documentList()) {
        request.documentIds.push_back(document.id);
    }
    inputs.documentCount = static_cast<std::int64_t>(request.documentIds.size());
    inputs.sessionCount = static_cast<std::int64_t>(sessionList().size());
    inputs.embeddingModel =
        m_embeddingService->embeddingModelIdentifier().value_or("apple-nlembedding");
    inputs.installedOllamaModels = toStdStrings(m_installedOllamaModels);
    inputs.homeFolder = m_maintenance.homeFolder;
    request.supportFolder = m_maintenanceSupportFolder;

    const std::uint64_t generation = ++m_diagnosticsGeneration;
    kestrova::VectorStore* store = m_vectorStore.get();
    QPointer<AppState> self(this);
    // The store outlives the pool: shutdown waits for it before anything is destroyed.
    QThreadPool::globalInstance()->start([self, store, generation, request = std::move(request)] {
        std::string report = makeDiagnosticsReport(request, *store);
        postToMainThread(self, [generation, report = std::move(report)](AppState& state) {
            if (generation != state.m_diagnosticsGeneration || state.m_isShutDown) {
                return;
            }
            state.m_pendingDiagnosticsReport = report;
            Q_EMIT state.diagnosticsReportReady();
        });
    });
}

void AppState::discardDiagnosticsReport() {
    ++m_diagnosticsGeneration;
    m_pendingDiagnosticsReport.reset();
}

void AppState::saveDiagnosticsReport(const QUrl& destination) {
    if (!m_pendingDiagnosticsReport) {
        return;
    }
    std::string report = std::move(*m_pendingDiagnosticsReport);
    m_pendingDiagnosticsReport.reset();
    const QString path = destination.isLocalFile() ? destination.toLocalFile() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        setErrorMessage(QStringLiteral("Failed to export diagnostics: ") +
                        QStringLiteral("The destination is not a local file."));
        Q_EMIT diagnosticsExportFinished();
        return;
    }
    QPointer<AppState> self(this);
    QThreadPool::globalInstance()->start([self, path, report = std::move(report)] {
        const std::filesystem::path file(path.toStdString());
        QString failure;
        try {
            kestrova::DiagnosticsExporter::writeReport(file, report);
        } catch (...) {
            failure = qs(kestrova::describeException(std::current_exception()));
        }
        postToMainThread(self, [failure, name = qs(file.filename().string())](AppState& state) {
            if (failure.isEmpty()) {
                state.setStatusMessage(QStringLiteral("Exported diagnostics to ") + name);
            } else {
                state.setErrorMessage(QStringLiteral("Failed to export diagnostics: ") + failure);
            }
            Q_EMIT state.diagnosticsExportFinished();
        });
    });
}

// --- legal texts ---

void AppState::readLegalText(const QString& tab) {
    const auto which = commercialSheetTabFromRawValue(ss(tab));
    if (!which || *which == CommercialSheetTab::updates) {
        return;
    }
    const kestrova::LegalTextSource source{m_maintenance.legalShareFolder, build::supportAddress};
    const bool privacy = *which == CommercialSheetTab::privacy;
    QPointer<AppState> self(this);
    QThreadPool::globalInstance()->start([self, source, privacy, tab] {
        const std::string markdown = privacy ? kestrova::LegalDocuments::privacyPolicyMarkdown(source)
                                             : kestrova::LegalDocuments::termsOfUseMarkdown(source);
        postToMainThread(self, [tab, markdown = qs(markdown)](AppState& state) {
            Q_EMIT state.legalTextRead(tab, markdown);
        });
    });
}

} // namespace vantorel

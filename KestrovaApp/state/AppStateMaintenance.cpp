// AppState's maintenance operations: the update check, the diagnostics report and its export,
// and the legal texts. Each waits on a worker (network, database, files) and publishes back
// here; an outcome that arrives after shutdown, or after a newer request of its kind, is dropped.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/DiagnosticsGathering.h"
#include "KestrovaApp/state/MaintenanceBuildSettings.h"
#include "KestrovaApp/state/UpdateCheckOutcome.h"
#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaEngine/maintenance/AppUpdateChecker.h"
#include "KestrovaEngine/maintenance/LegalDocuments.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/SupportFolder.h"
#include "KestrovaEngine/inference/InferenceService.h"

#include <QDesktopServices>
#include <QDir>

namespace vantorel {

// Takes over the maintenance settings and fills each one left empty with the real session or
// folder, so a caller can supply its own. The other operations here use these members without
// checking them again, so this has to run before them.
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
    // The argument of value_or is evaluated first, so applicationSupportDirectory() is called even
    // if the environment names a folder.
    m_maintenanceSupportFolder =
        environment.supportFolder.value_or(kestrova::applicationSupportDirectory());
}

// A version that is empty or only whitespace reads as "1.0.0". The update check and the
// diagnostics report both use this value, so they agree on what is running.
QString AppState::appVersionString() const {
    const QString version = QString::fromUtf8(build::applicationVersion).trimmed();
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

// --- update check ---

void AppState::checkForUpdates(const QString& feedURL) {
    // A second request while a check runs is ignored instead of queued, and none starts after
    // shutdown.
    if (m_maintenanceState->isCheckingForUpdates() || m_isShutDown) {
        return;
    }
    const std::optional<kestrova::WebAddress> feed = chosenUpdateFeed(feedURL);
    // The address is tested before beginUpdateCheck, so a missing or non-HTTPS feed shows its
    // message without a check ever being marked as running.
    if (!feed || !kestrova::AppUpdateChecker::isValidHTTPSURL(*feed)) {
        m_maintenanceState->showUpdateOutcome({}, QStringLiteral("Update feed URL must use HTTPS."));
        return;
    }
    m_maintenanceState->beginUpdateCheck();

    // Everything the worker needs is copied into locals, so it never reads this object from
    // another thread. The shared pointer keeps the session alive until the work is done, and the
    // stop token lets it learn of a stop.
    const std::string runningVersion = ss(appVersionString());
    const bool isStrictLocalMode = m_isStrictLocalMode;
    std::shared_ptr<kestrova::HttpSession> session = m_maintenance.updateSession;
    // A check's outcome counts only while it is the newest check.
    runInBackground(
        whileNewest(this, m_maintenanceState->updateChecks()),
        [runningVersion, feed = *feed, isStrictLocalMode, session,
         stop = m_maintenanceStop.get_token()] {
            return runUpdateCheck(runningVersion, feed, isStrictLocalMode, *session, stop);
        },
        [](AppState& state, UpdateCheckOutcome outcome) {
            // Shutdown may fall between the end of the work and its delivery, so the flag is
            // tested again here and not just at the start.
            if (state.m_isShutDown) {
                return;
            }
            state.m_maintenanceState->showUpdateOutcome(outcome.updateInfo, outcome.statusMessage);
        });
}

void AppState::openAvailableUpdateDownload() const {
    const UpdateInfoRecord info = m_maintenanceState->availableUpdateInfo();
    if (!info.hasDownloadButton) {
        return;
    }
    const auto address = kestrova::WebAddress::parse(ss(info.downloadURL));
    // The address comes from the update information, not from the user, so it must pass the same
    // HTTPS test as the feed before it goes to the desktop. One that doesn't parse or pass opens
    // nothing.
    if (address && kestrova::AppUpdateChecker::isValidHTTPSURL(*address)) {
        // StrictMode makes QUrl reject a malformed address; the default mode would try to repair
        // it.
        QDesktopServices::openUrl(QUrl(qs(address->absoluteString()), QUrl::StrictMode));
    }
}

// --- diagnostics report ---

void AppState::presentDiagnosticsSavePanel() {
    if (m_isShutDown) {
        return;
    }
    // The request is a snapshot taken here, on the caller's side: settings, counts and ids are
    // read now, and the worker gets only this copy and the store.
    DiagnosticsRequest request;
    request.requestedAt = std::chrono::system_clock::now();
    kestrova::DiagnosticsInputs& inputs = request.inputs;
    inputs.appVersion = ss(appVersionString());
    inputs.hardwareRAMGB = m_hardwareRAM;
    inputs.selectedEngine = std::string(rawValue(m_selectedEngineType));
    inputs.isStrictLocalMode = m_isStrictLocalMode;
    inputs.obfuscateCloudPII = m_obfuscateCloudPII;
    // Provider and endpoint are filled in only for the cloud engine; with a local engine both keep
    // their defaults.
    if (m_selectedEngineType == EngineType::cloud) {
        inputs.providerName = std::string(kestrova::rawValue(m_cloud->provider()));
        // The report keeps only its host.
        inputs.endpointHostOnly = m_cloud->baseURL();
    }
    // Only ids are gathered here, not titles or text. The document count below is taken from this
    // same list, so the two can't disagree.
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

    kestrova::VectorStore* store = m_vectorStore.get();
    // The store outlives the pool: shutdown waits for it before anything is destroyed. A
    // report counts only while it is the newest asked for and not discarded.
    runInBackground(
        whileNewest(this, m_maintenanceState->diagnosticsReports()),
        [store, request = std::move(request)] { return makeDiagnosticsReport(request, *store); },
        [](AppState& state, std::string report) {
            if (state.m_isShutDown) {
                return;
            }
            // The finished report is only held here. Nothing is written until
            // saveDiagnosticsReport is called with a destination.
            state.m_maintenanceState->holdDiagnosticsReport(std::move(report));
        });
}

void AppState::discardDiagnosticsReport() {
    m_maintenanceState->discardDiagnosticsReport();
}

void AppState::saveDiagnosticsReport(const QUrl& destination) {
    // Without a held report the call ends silently, and not even diagnosticsExportFinished is
    // sent. Once there is a report, each outcome delivered here sets a message first and then
    // sends that signal.
    std::optional<std::string> held = m_maintenanceState->takeDiagnosticsReport();
    if (!held) {
        return;
    }
    std::string report = std::move(*held);
    // A remote URL becomes an empty path, so it fails in the same branch as a relative one.
    const QString path = destination.isLocalFile() ? destination.toLocalFile() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        setErrorMessage(QStringLiteral("Failed to export diagnostics: ") +
                        QStringLiteral("The destination is not a local file."));
        Q_EMIT m_maintenanceState->diagnosticsExportFinished();
        return;
    }
    const std::filesystem::path file(path.toStdString());
    // The outcome is shown while this object lives.
    runInBackground(
        whileAlive(this),
        [file, report = std::move(report)] {
            QString failure;
            // Exceptions are turned into text on the worker and travel back as an ordinary result:
            // an empty string means the file was written, anything else is the reason it was not.
            try {
                kestrova::DiagnosticsExporter::writeReport(file, report);
            } catch (...) {
                failure = qs(kestrova::describeException(std::current_exception()));
            }
            return failure;
        },
        [name = qs(file.filename().string())](AppState& state, const QString& failure) {
            if (failure.isEmpty()) {
                state.setStatusMessage(QStringLiteral("Exported diagnostics to ") + name);
            } else {
                state.setErrorMessage(QStringLiteral("Failed to export diagnostics: ") + failure);
            }
            Q_EMIT state.m_maintenanceState->diagnosticsExportFinished();
        });
}

// --- legal texts ---

void AppState::readLegalText(SheetTab::Value tab) {
    // A value that is no known tab, or the updates tab, which has no text to read, ends here
    // without a legalTextRead signal.
    const auto which = SheetTab::fromQml(tab);
    if (!which || *which == CommercialSheetTab::updates) {
        return;
    }
    const kestrova::LegalTextSource source{m_maintenance.legalShareFolder, build::supportAddress};
    // Decided before the work starts, so the worker needs just this flag and the source. Any tab
    // that gets this far and is not privacy reads the terms of use.
    const bool privacy = *which == CommercialSheetTab::privacy;
    // Every read is delivered (each names its tab) while this object lives.
    runInBackground(
        whileAlive(this),
        [source, privacy] {
            return qs(privacy ? kestrova::LegalDocuments::privacyPolicyMarkdown(source)
                              : kestrova::LegalDocuments::termsOfUseMarkdown(source));
        },
        [tab](AppState& state, const QString& markdown) { Q_EMIT state.legalTextRead(tab, markdown); });
}

} // namespace vantorel

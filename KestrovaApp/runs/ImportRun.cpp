// The import run: picked, dropped or handed-over files are expanded, ingested one after another
// on workers, stored, added to the library and attached to the requesting session.
#include "KestrovaApp/runs/ImportRun.h"

#include "KestrovaApp/runs/HeapReleaseRun.h"
#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/RecordMaps.h"
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/SecurityScope.h"

#include <QUrl>

#include <algorithm>

namespace vantorel {

namespace {

// Only local absolute paths, as text or as file: URLs; anything else is ignored.
std::optional<std::filesystem::path> localPath(const QString& item) {
    QString path = item;
    if (item.startsWith("file:", Qt::CaseInsensitive)) {
        const QUrl url(item);
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        path = url.toLocalFile();
    }
    const std::filesystem::path p = path.toStdString();
    if (path.isEmpty() || !p.is_absolute()) {
        return std::nullopt;
    }
    return p;
}

} // namespace

ImportRun::ImportRun(AppState& state, std::vector<std::filesystem::path> items,
                     std::optional<std::string> attachToSessionId, bool selectedSessionWhenNone,
                     int importId, std::stop_token stop)
    : QObject(&state), m_state(state), m_items(std::move(items)),
      m_attachToSessionId(std::move(attachToSessionId)),
      m_selectedSessionWhenNone(selectedSessionWhenNone), m_importId(importId), m_stop(stop) {
}

void ImportRun::start() {
    // Counted from the start, so the window shows the import while folders are walked.
    m_startedIdle = m_state.activeIngestionCount() == 0;
    m_state.adjustIngestionCount(1);
    for (const auto& item : m_items) {
        if (kestrova::SecurityScope::startAccessing(item)) {
            m_accessed.push_back(item);
        }
    }
    // Walking folders reads the disk: on a worker.
    // The files go on to this run while it lives.
    runInBackground(
        whileAlive(this),
        [items = m_accessed] { return kestrova::DocumentImportSupport::collectImportableURLs(items); },
        [](ImportRun& run, std::vector<std::filesystem::path> files) {
            run.collected(std::move(files));
        });
}

void ImportRun::collected(std::vector<std::filesystem::path> files) {
    if (files.empty()) {
        m_state.setStatusMessage("No supported documents found to import.");
        m_state.adjustIngestionCount(-1);
        finish();
        return;
    }
    m_files = std::move(files);
    if (m_startedIdle) {
        m_state.setStatusMessage({});
    }
    ingestNext();
}

void ImportRun::ingestNext() {
    if (m_next >= m_files.size() || m_stop.stop_requested()) {
        if (m_files.size() > 1 && m_imported > 0) {
            const QString word = m_imported == 1 ? "document" : "documents";
            const QString imported = "Imported " + QString::number(m_imported) + " " + word;
            if (m_ocrPages >= 1) {
                m_state.setStatusMessage(imported + " (" + QString::number(m_ocrPages) +
                                         " PDF page(s) via Tesseract OCR).");
            } else if (m_withoutText >= 1) {
                m_state.setStatusMessage(imported + " (" + QString::number(m_withoutText) +
                                         " had no extractable text).");
            }
        }
        m_state.adjustIngestionCount(-1);
        finish();
        return;
    }
    const std::filesystem::path file = m_files[m_next++];
    if (m_state.activeIngestionCount() == 0) {
        m_state.setStatusMessage({});
    }
    m_state.adjustIngestionCount(1);
    m_currentAccessStarted = kestrova::SecurityScope::startAccessing(file);

    const auto& selected = m_state.selectedSession();
    if (m_attachToSessionId) {
        m_currentTargetSession = m_attachToSessionId;
    } else if (selected && m_selectedSessionWhenNone) {
        m_currentTargetSession = selected->id;
    } else {
        m_currentTargetSession = std::nullopt;
    }
    std::string matterId = m_state.activeMatterKey();
    if (m_currentTargetSession) {
        if (const auto target = m_state.session(*m_currentTargetSession)) {
            matterId = target->matterId;
        }
    }

    auto embedder = m_state.embeddingService();
    StoreWriter* writer = &m_state.storeWriter();
    const std::stop_token stop = m_stop;
    struct Ingested {
        std::optional<IngestionOutcome> outcome;
        std::exception_ptr error;
    };
    // The outcome goes on to this run while it lives.
    runInBackground(
        whileAlive(this),
        [file, matterId, target = m_currentTargetSession, embedder, writer, stop] {
            Ingested ingested;
            try {
                ingested.outcome =
                    performIngestion(file, matterId, target, *embedder, *writer, stop);
            } catch (...) {
                ingested.error = std::current_exception();
            }
            return ingested;
        },
        [](ImportRun& run, Ingested ingested) {
            run.fileIngested(std::move(ingested.outcome), ingested.error);
        });
}

void ImportRun::fileIngested(std::optional<IngestionOutcome> outcome, std::exception_ptr error) {
    if (m_currentAccessStarted) {
        kestrova::SecurityScope::stopAccessing(m_files[m_next - 1]);
    }
    if (outcome) {
        const auto& document = outcome->document;
        if (outcome->matterDeleted || !m_state.hasMatter(document.matterId)) {
            // The Matter went away while the file was ingested: the document goes with it.
            if (!outcome->matterDeleted) {
                m_state.storeWriter().deleteDocument(document.id);
            }
        } else {
            applyOutcome(*outcome, m_currentTargetSession);
        }
    } else {
        try {
            std::rethrow_exception(error);
        } catch (const kestrova::CancellationError&) {
        } catch (...) {
            m_state.setErrorMessage(qs(kestrova::describeException(error)));
        }
    }
    m_state.adjustIngestionCount(-1);
    ingestNext();
}

void ImportRun::applyOutcome(const IngestionOutcome& outcome,
                             const std::optional<std::string>& targetSession) {
    const auto& document = outcome.document;
    ++m_imported;
    m_ocrPages += outcome.ocrPageCount;
    if (outcome.statusNotice && outcome.ocrPageCount == 0) {
        ++m_withoutText;
    }
    m_lastDocumentId = document.id;
    m_state.appendDocument(document);
    if (!m_state.activeViewerDocument() && document.matterId == m_state.activeMatterKey()) {
        m_state.setActiveViewerDocument(document);
    }
    if (outcome.statusNotice) {
        m_state.setStatusMessage(qs(*outcome.statusNotice));
    }
    if (outcome.emptyExtractionError) {
        m_state.setErrorMessage(qs(*outcome.emptyExtractionError));
    }
    if (!targetSession) {
        return;
    }
    auto session = m_state.session(*targetSession);
    if (!session || session->matterId != document.matterId) {
        return; // a session of another Matter is left alone
    }
    // The store has the attachment already, from the document's own transaction; the session
    // is saved again so that the stored one matches the one shown.
    auto& ids = session->documentIds;
    if (std::find(ids.begin(), ids.end(), document.id) == ids.end()) {
        ids.push_back(document.id);
        session->updatedAt = kestrova::Date::now();
        m_state.replaceSession(*session);
        m_state.storeWriter().saveSession(*session);
    }
}

void ImportRun::finish() {
    for (const auto& item : m_accessed) {
        kestrova::SecurityScope::stopAccessing(item);
    }
    m_accessed.clear();
    // Parsing and embedding leave the heap at the import's peak; the last import gives it back.
    if (m_state.activeIngestionCount() == 0) {
        releaseFreeHeapOnWorker();
    }
    Q_EMIT m_state.importFinished(qs(m_lastDocumentId), m_importId);
    deleteLater();
}

} // namespace vantorel

namespace vantorel {

namespace {

std::vector<std::filesystem::path> localPaths(const QStringList& paths) {
    std::vector<std::filesystem::path> items;
    for (const auto& path : paths) {
        if (auto local = localPath(path)) {
            items.push_back(std::move(*local));
        }
    }
    return items;
}

std::optional<std::string> sessionIdOrNone(const QString& sessionId) {
    return sessionId.isEmpty() ? std::nullopt : std::optional<std::string>(ss(sessionId));
}

} // namespace

int AppState::importDocuments(const QStringList& paths, const QString& attachToSessionId) {
    return runImport(localPaths(paths), sessionIdOrNone(attachToSessionId), true);
}

void AppState::addDocuments(const QStringList& paths, const QString& attachToSessionId) {
    // Files opened with the application belong to the library, not to whichever chat happens
    // to be selected.
    runImport(localPaths(paths), sessionIdOrNone(attachToSessionId), false);
}

int AppState::runImport(std::vector<std::filesystem::path> paths,
                        std::optional<std::string> attachToSessionId,
                        bool selectedSessionWhenNone) {
    if (m_isShutDown) {
        return 0;
    }
    const int importId = ++m_lastImportId;
    auto* run = new ImportRun(*this, std::move(paths), std::move(attachToSessionId),
                              selectedSessionWhenNone, importId, m_importStop.get_token());
    run->start();
    return importId;
}

} // namespace vantorel

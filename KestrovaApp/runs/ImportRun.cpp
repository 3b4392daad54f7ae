// The import run: picked, dropped or handed-over files are expanded, ingested one after another
// on workers, stored, added to the library and attached to the requesting session.
#include "KestrovaApp/runs/ImportRun.h"

#include "KestrovaApp/controls/DisplayBeat.h"
#include "KestrovaApp/runs/HeapReleaseRun.h"
#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/SecurityScope.h"

#include <algorithm>
#include <map>

namespace vantorel {

ImportRun::ImportRun(AppState& state, std::vector<std::filesystem::path> items,
                     std::optional<std::string> attachToSessionId, bool selectedSessionWhenNone,
                     int importId, std::stop_token stop)
    : QObject(&state), m_state(state), m_items(std::move(items)),
      m_attachToSessionId(std::move(attachToSessionId)),
      m_selectedSessionWhenNone(selectedSessionWhenNone), m_importId(importId), m_stop(stop) {
    // Every change of the library, the chat's chips and the banners draws the whole window again,
    // which under a software renderer costs more than ingesting a small file: the files that end
    // between two beats are shown together, in the frame of the busy indicators' step.
    connect(&DisplayBeat::instance(), &DisplayBeat::beat, this, &ImportRun::applyFinished);
}

ImportRun::~ImportRun() {
    if (m_holdingBeat) {
        DisplayBeat::instance().release();
    }
}

void ImportRun::start() {
    keepFreedHeapReturnable();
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
        // The last files show at once when the import ends, before its summary.
        applyFinished();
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
        m_finished.push_back({std::move(*outcome), m_currentTargetSession});
        if (!m_holdingBeat) {
            m_holdingBeat = true;
            DisplayBeat::instance().hold();
        }
    } else {
        // The files that ended before this one are shown first, so the banners keep their order.
        applyFinished();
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

void ImportRun::applyFinished() {
    if (m_holdingBeat) {
        m_holdingBeat = false;
        DisplayBeat::instance().release();
    }
    if (m_finished.empty()) {
        return;
    }
    std::vector<FinishedFile> finished;
    finished.swap(m_finished);
    std::vector<kestrova::Document> joined;
    // Each session is changed and saved once for all of its documents of the batch.
    std::map<std::string, std::vector<kestrova::Document>> bySession;
    for (const auto& file : finished) {
        if (!applyOutcome(file.outcome)) {
            continue;
        }
        joined.push_back(file.outcome.document);
        if (file.targetSession) {
            bySession[*file.targetSession].push_back(file.outcome.document);
        }
    }
    if (joined.empty()) {
        return;
    }
    for (const auto& document : joined) {
        m_state.appendDocument(document);
    }
    if (!m_state.activeViewerDocument()) {
        const auto inActiveMatter =
            std::find_if(joined.begin(), joined.end(), [&](const auto& document) {
                return document.matterId == m_state.activeMatterKey();
            });
        if (inActiveMatter != joined.end()) {
            m_state.setActiveViewerDocument(*inActiveMatter);
        }
    }
    for (const auto& [sessionId, documents] : bySession) {
        attachToSession(sessionId, documents);
    }
}

bool ImportRun::applyOutcome(const IngestionOutcome& outcome) {
    const auto& document = outcome.document;
    if (outcome.matterDeleted || !m_state.hasMatter(document.matterId)) {
        // The Matter went away while the file was ingested: the document goes with it.
        if (!outcome.matterDeleted) {
            m_state.storeWriter().deleteDocument(document.id);
        }
        return false;
    }
    ++m_imported;
    m_ocrPages += outcome.ocrPageCount;
    if (outcome.statusNotice && outcome.ocrPageCount == 0) {
        ++m_withoutText;
    }
    m_lastDocumentId = document.id;
    if (outcome.statusNotice) {
        m_state.setStatusMessage(qs(*outcome.statusNotice));
    }
    if (outcome.emptyExtractionError) {
        m_state.setErrorMessage(qs(*outcome.emptyExtractionError));
    }
    return true;
}

void ImportRun::attachToSession(const std::string& sessionId,
                                const std::vector<kestrova::Document>& documents) {
    auto session = m_state.session(sessionId);
    if (!session) {
        return;
    }
    // The store has the attachments already, from each document's own transaction; the session
    // is saved again so that the stored one matches the one shown.
    auto& ids = session->documentIds;
    bool changed = false;
    for (const auto& document : documents) {
        if (session->matterId != document.matterId) {
            continue; // a session of another Matter is left alone
        }
        if (std::find(ids.begin(), ids.end(), document.id) == ids.end()) {
            ids.push_back(document.id);
            changed = true;
        }
    }
    if (changed) {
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
    // Parsing and embedding leave the heap at the import's peak, the text recognition its
    // dictionaries, and the window's scene graph keeps what it drew for every list change
    // meanwhile; the last import gives them back.
    if (m_state.activeIngestionCount() == 0) {
        releaseWhatImportsLeave();
    }
    Q_EMIT m_state.importFinished(qs(m_lastDocumentId), m_importId);
    deleteLater();
}

} // namespace vantorel

// One import: the given files and folders are expanded on a worker, then ingested one after
// another, each on a worker; back on the main thread the finished documents join the library and
// the requesting session on the display beat, all that finished meanwhile together, and the
// status and error banners say what happened. One object per importDocuments call, owned by
// AppState; it goes away when its last file is done.
// Thread rules: main thread only; the work runs on the global thread pool.
#pragma once

#include "KestrovaApp/runs/Ingestion.h"

#include <QObject>
#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vantorel {

class AppState;

class ImportRun final : public QObject {
    Q_OBJECT
public:
    // Without a session id the documents join the selected session, or none at all when
    // `selectedSessionWhenNone` is false. `importId` names this run in importFinished().
    ImportRun(AppState& state, std::vector<std::filesystem::path> items,
              std::optional<std::string> attachToSessionId, bool selectedSessionWhenNone,
              int importId, std::stop_token stop);
    ~ImportRun() override;
    void start();

private:
    void collected(std::vector<std::filesystem::path> files);
    void ingestNext();
    void fileIngested(std::optional<IngestionOutcome> outcome, std::exception_ptr error);
    void applyFinished();
    // Counts the document and puts what its file brought into the banners; false, and the
    // document dropped, when its Matter was deleted meanwhile.
    bool applyOutcome(const IngestionOutcome& outcome);
    void attachToSession(const std::string& sessionId,
                         const std::vector<kestrova::Document>& documents);
    void finish();

    AppState& m_state;
    std::vector<std::filesystem::path> m_items;
    std::vector<std::filesystem::path> m_accessed;
    std::vector<std::filesystem::path> m_files;
    std::size_t m_next = 0;
    std::optional<std::string> m_attachToSessionId;
    bool m_selectedSessionWhenNone = true;
    int m_importId = 0;
    std::optional<std::string> m_currentTargetSession;
    // Files ingested but not yet shown, with the session each was for, in the order they ended.
    struct FinishedFile {
        IngestionOutcome outcome;
        std::optional<std::string> targetSession;
    };
    std::vector<FinishedFile> m_finished;
    // Whether the display beat runs for the files waiting in `m_finished`.
    bool m_holdingBeat = false;
    bool m_currentAccessStarted = false;
    bool m_startedIdle = false;
    std::stop_token m_stop;
    int m_imported = 0;
    std::int64_t m_ocrPages = 0;
    int m_withoutText = 0;
    std::string m_lastDocumentId;
};

} // namespace vantorel

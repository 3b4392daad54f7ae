// One import: the given files and folders are expanded on a worker, then ingested one after
// another, each on a worker; back on the main thread each document joins the library and the
// requesting session, and the status and error banners say what happened. One object per
// importDocuments call, owned by AppState; it goes away when its last file is done.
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
    void start();

private:
    void collected(std::vector<std::filesystem::path> files);
    void ingestNext();
    void fileIngested(std::optional<IngestionOutcome> outcome, std::exception_ptr error);
    void applyOutcome(const IngestionOutcome& outcome, const std::optional<std::string>& targetSession);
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
    bool m_currentAccessStarted = false;
    bool m_startedIdle = false;
    std::stop_token m_stop;
    int m_imported = 0;
    std::int64_t m_ocrPages = 0;
    int m_withoutText = 0;
    std::string m_lastDocumentId;
};

} // namespace vantorel

// The one ordered writer of the application's store writes (and, as a second instance, of its
// settings writes): every write runs on one worker thread in the order it was queued, so the
// main thread never waits on the disk and a save queued after a delete cannot bring the deleted
// record back (the saves are upserts). Deleted sessions, documents and Matters are remembered,
// and a later save of one of them, or of a session, message or document of a deleted Matter or
// session, is dropped. Each delete is followed by the store's purge of what the delete left
// readable in the files, one step a job; the purge is completed before the writer stops.
//
// A failed write is reported once, on the main thread, through the failure handler with the
// error's own text ("Failed to saveChatMessage: ...").
// Thread rules: enqueue and the record operations are called on the main thread; runAndWait
// from workers; the tombstones are guarded by one mutex.
#pragma once

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/model/Matter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {
class EmbeddingSpool;
class SerialQueue;
class VectorStore;
} // namespace kestrova

namespace vantorel {

class StoreWriter final {
public:
    using FailureHandler = std::function<void(const QString& description)>;
    // `store` may be null for a writer of settings only. The handler runs on `context`'s thread
    // while `context` exists.
    StoreWriter(std::string label, kestrova::VectorStore* store, QObject* context,
                FailureHandler onFailure);
    ~StoreWriter(); // runs what is queued, then stops
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Runs `job` after everything queued before it; a thrown error goes to the failure handler.
    void enqueue(std::function<void()> job);
    // Runs `job` in the queue's order and waits for it; its error is thrown to the caller.
    void runAndWait(const std::function<void()>& job);
    // Waits until everything queued so far has run.
    void waitForIdle();

    void saveMatter(const kestrova::Matter& matter);
    void saveSession(const kestrova::ChatSession& session);
    void saveMessage(const kestrova::ChatMessage& message);
    void saveDocument(const kestrova::Document& document);
    // From a worker: stores the document with its chunks, and its attachment to the session
    // `attachToSessionId` (unless that session was deleted), in one transaction, in the queue's
    // order, and waits. False, storing nothing, when the document's Matter was deleted; the
    // store's error is thrown. The chunks are released as they are written (a large import
    // would otherwise hold them beside SQLite's pages of them). With `embeddings`, a chunk
    // without a vector takes the one spooled for its place.
    bool saveDocumentWithChunksAndWait(const kestrova::Document& document,
                                       std::vector<kestrova::DocumentChunk>&& chunks,
                                       const std::optional<std::string>& attachToSessionId = {},
                                       const kestrova::EmbeddingSpool* embeddings = nullptr);
    // Where a large import spools its vectors until the save: the library's own folder, so
    // they stay on the disk that is about to hold them. The system's temporary folder until set.
    void setSpoolFolder(std::filesystem::path folder) { m_spoolFolder = std::move(folder); }
    const std::filesystem::path& spoolFolder() const { return m_spoolFolder; }
    void deleteMatter(const std::string& id);
    void deleteSession(const std::string& id);
    void deleteDocument(const std::string& id);

    // Whether a record of this Matter (or the Matter itself) was deleted in this process.
    bool isMatterDeleted(const std::string& matterId) const;

    // From any thread, a queued job included: every job that has not begun yet, and every
    // later one, is dropped (a wait returns at once). For a store found damaged, which must
    // stay as it is.
    void refuseWrites() { m_refusing = true; }
    bool isRefusingWrites() const { return m_refusing; }

private:
    bool isDropped(const std::string& sessionId, const std::string& documentId,
                   const std::string& matterId) const;
    void reportFailure(const QString& description);
    // On the queue's thread: queues the purge's next step unless one is queued already.
    void queuePurgeStep();

    kestrova::VectorStore* m_store;
    QPointer<QObject> m_context;
    FailureHandler m_onFailure;
    mutable std::mutex m_tombstoneLock;
    std::set<std::string> m_deletedSessions;
    std::set<std::string> m_deletedDocuments;
    std::set<std::string> m_deletedMatters;
    std::atomic<bool> m_closing{false};
    bool m_purgeStepQueued = false; // used on the queue's thread only
    std::atomic<bool> m_refusing{false};
    std::unique_ptr<kestrova::SerialQueue> m_queue;
    std::filesystem::path m_spoolFolder = std::filesystem::temp_directory_path();
};

} // namespace vantorel

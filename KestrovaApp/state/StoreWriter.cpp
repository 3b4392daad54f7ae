/*
 * Turns each store write into a job on one serial queue. The saves look at the tombstones inside
 * the job, when it runs, while the deletes set theirs on the calling thread before they queue
 * anything. An error in a job goes to the failure handler when it came through enqueue(), and back
 * to the waiting caller when it came through runAndWait(). Both skip the job once writes are
 * refused.
 */
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaApp/state/MainThreadPost.h"

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/SerialQueue.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <future>

namespace vantorel {

StoreWriter::StoreWriter(std::string label, kestrova::VectorStore* store, QObject* context,
                         FailureHandler onFailure)
    : m_store(store), m_context(context), m_onFailure(std::move(onFailure)),
      m_queue(std::make_unique<kestrova::SerialQueue>(std::move(label))) {}

StoreWriter::~StoreWriter() {
    m_closing = true; // no purge step queues another from here on
    waitForIdle();
    // A writer of settings only has no store to purge.
    if (m_store) {
        // What a delete left readable in the files is gone before the application ends.
        try {
            runAndWait([this] { m_store->purgeDeletedText(); });
        } catch (...) {
            // Closing the database still empties its write-ahead log.
        }
    }
    // The queue goes first, while the members its jobs use still exist.
    m_queue.reset();
}

void StoreWriter::enqueue(std::function<void()> job) {
    m_queue->async([this, job = std::move(job)] {
        // Tested when the job runs, so a refusal also drops jobs queued before it.
        if (m_refusing) {
            return;
        }
        try {
            job();
        } catch (...) {
            reportFailure(QString::fromStdString(kestrova::describeException(std::current_exception())));
        }
    });
}

// Must not be called from a job of this queue: the new job would wait behind the caller, which
// waits for it.
void StoreWriter::runAndWait(const std::function<void()>& job) {
    std::promise<void> done;
    auto finished = done.get_future();
    m_queue->async([&] {
        if (m_refusing) {
            // The promise is fulfilled without running the job, so the caller wakes and sees no
            // error.
            done.set_value();
            return;
        }
        try {
            job();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

void StoreWriter::waitForIdle() {
    runAndWait([] {});
}

void StoreWriter::queuePurgeStep() {
    // One step a job, so that the writes queued meanwhile run between the steps.
    if (m_purgeStepQueued || m_closing) {
        return;
    }
    m_purgeStepQueued = true;
    enqueue([this] {
        // Cleared before the step runs, so that the step can queue its successor and a step that
        // throws does not block later purges. With three deletes queued in a row, the first queues
        // a step behind the other two, and these find the flag set and add none.
        m_purgeStepQueued = false;
        if (m_store->purgeDeletedTextStep()) {
            queuePurgeStep();
        }
    });
}

void StoreWriter::reportFailure(const QString& description) {
    // The handler is copied into the posted call, which therefore needs nothing from this writer
    // when it runs later.
    postToMainThread(m_context,
                     [handler = m_onFailure, description](QObject&) { handler(description); });
}

// One match is enough: a session that was not deleted itself is still dropped when its Matter was.
// An empty id means "not given" and matches nothing. The lock is needed because jobs read the sets
// while deletes add to them from another thread.
bool StoreWriter::isDropped(const std::string& sessionId, const std::string& documentId,
                            const std::string& matterId) const {
    std::lock_guard lock(m_tombstoneLock);
    return (!sessionId.empty() && m_deletedSessions.count(sessionId) > 0) ||
           (!documentId.empty() && m_deletedDocuments.count(documentId) > 0) ||
           (!matterId.empty() && m_deletedMatters.count(matterId) > 0);
}

bool StoreWriter::isMatterDeleted(const std::string& matterId) const {
    return isDropped({}, {}, matterId);
}

void StoreWriter::saveMatter(const kestrova::Matter& matter) {
    enqueue([this, matter] {
        if (!isDropped({}, {}, matter.id)) {
            m_store->saveMatter(matter);
        }
    });
}

void StoreWriter::saveSession(const kestrova::ChatSession& session) {
    enqueue([this, session] {
        if (!isDropped(session.id, {}, session.matterId)) {
            m_store->saveChatSession(session);
        }
    });
}

void StoreWriter::saveMessage(const kestrova::ChatMessage& message) {
    enqueue([this, message] {
        if (!isDropped(message.sessionId, {}, {})) {
            m_store->saveChatMessage(message);
        }
    });
}

void StoreWriter::saveDocument(const kestrova::Document& document) {
    enqueue([this, document] {
        if (!isDropped({}, document.id, document.matterId)) {
            m_store->saveDocument(document);
        }
    });
}

bool StoreWriter::saveDocumentWithChunksAndWait(
    const kestrova::Document& document, std::vector<kestrova::DocumentChunk>&& chunks,
    const std::optional<std::string>& attachToSessionId) {
    // Stays false when the document itself was deleted or writes are refused, too. In these cases
    // `chunks` is not moved from.
    bool stored = false;
    runAndWait([&] {
        if (!isDropped({}, document.id, document.matterId)) {
            // A deleted session costs only the attachment; the document is still stored.
            const bool attach = attachToSessionId && !isDropped(*attachToSessionId, {}, {});
            m_store->saveDocumentWithChunks(document, std::move(chunks),
                                            attach ? attachToSessionId : std::nullopt);
            stored = true;
        }
    });
    return stored;
}

void StoreWriter::deleteMatter(const std::string& id) {
    {
        // Set before the delete is queued, so a save that is already waiting in the queue is
        // dropped as well when its turn comes.
        std::lock_guard lock(m_tombstoneLock);
        m_deletedMatters.insert(id);
    }
    enqueue([this, id] {
        m_store->deleteMatter(id);
        queuePurgeStep();
    });
}

void StoreWriter::deleteSession(const std::string& id) {
    {
        std::lock_guard lock(m_tombstoneLock);
        m_deletedSessions.insert(id);
    }
    enqueue([this, id] {
        m_store->deleteChatSession(id);
        queuePurgeStep();
    });
}

void StoreWriter::deleteDocument(const std::string& id) {
    {
        std::lock_guard lock(m_tombstoneLock);
        m_deletedDocuments.insert(id);
    }
    enqueue([this, id] {
        m_store->deleteDocument(id);
        queuePurgeStep();
    });
}

} // namespace vantorel

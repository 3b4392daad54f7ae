// Chat runs: one run per session under a run id, its preparation (retrieval on a worker,
// prompt assembly, the masking count and the estimate) and the hand-off to the gate.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/PromptPreparation.h"
#include "KestrovaApp/state/RunToken.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/platform/Uuid.h"
#include "KestrovaEngine/retrieval/HybridRetriever.h"
#include "KestrovaEngine/storage/VectorStore.h"


#include <algorithm>
#include <set>

namespace vantorel {

bool AppState::enqueueMessageRun(const QString& text, const QString& sessionId,
                                 bool bypassPreflightGate) {
    const std::string trimmed = ss(text.trimmed());
    if (trimmed.empty() || m_isShutDown) {
        return false;
    }
    std::string id = ss(sessionId);
    if (id.empty()) {
        id = m_selectedSession ? m_selectedSession->id
             : sessionList().empty() ? std::string("default")
                                     : sessionList().front().id;
    }
    // A question held at the gate is dropped when a new one is sent.
    setPendingPreflight(id, std::nullopt);
    auto run = startSessionTask(id);
    prepareAndMaybeRunMessage(trimmed, id, std::move(run), bypassPreflightGate);
    return true;
}

void AppState::sendMessage(const QString& text, const QString& sessionId) {
    enqueueMessageRun(text, sessionId, false);
}

std::shared_ptr<RunToken> AppState::startSessionTask(const std::string& sessionId) {
    if (const auto old = m_activeTasksBySession.find(sessionId); old != m_activeTasksBySession.end()) {
        // The old run ends with the stop text; its pieces still queued are dropped by run id.
        auto token = old->second.token;
        token->cancel();
    }
    auto run = std::make_shared<RunToken>();
    m_activeTasksBySession[sessionId] = ActiveRun{run->runId(), run};
    return run;
}

bool AppState::canProceedWithRun(const std::string& sessionId, const std::shared_ptr<RunToken>& run) {
    const auto entry = m_activeTasksBySession.find(sessionId);
    const bool owns = !run->isCancelled() && entry != m_activeTasksBySession.end() &&
                      entry->second.runId == run->runId() && session(sessionId).has_value();
    if (!owns) {
        releaseTaskOwnership(sessionId, run->runId());
    }
    return owns;
}

bool AppState::runOwnsSession(const std::string& sessionId, const QUuid& runId) const {
    const auto entry = m_activeTasksBySession.find(sessionId);
    return entry != m_activeTasksBySession.end() && entry->second.runId == runId;
}

void AppState::releaseTaskOwnership(const std::string& sessionId, const QUuid& runId) {
    const auto entry = m_activeTasksBySession.find(sessionId);
    if (entry != m_activeTasksBySession.end() && entry->second.runId != runId) {
        return; // another run owns the session
    }
    if (entry != m_activeTasksBySession.end()) {
        m_activeTasksBySession.erase(entry);
    }
    setGenerating(sessionId, false);
    Q_EMIT chatRunEnded(qs(sessionId));
}

void AppState::prepareAndMaybeRunMessage(const std::string& text, const std::string& sessionId,
                                         std::shared_ptr<RunToken> run, bool bypassPreflightGate) {
    if (!canProceedWithRun(sessionId, run)) {
        return;
    }
    const auto found = session(sessionId);
    const std::string matterId = found ? found->matterId : m_activeMatterId;
    const std::vector<std::string> kept =
        found ? searchedDocumentIds(*found) : std::vector<std::string>();
    if (kept.empty()) {
        finishPreparation(text, sessionId, std::move(run), bypassPreflightGate, {});
        return;
    }
    m_retrievalBegun->store(true);
    // Retrieval reads the database and may embed the question: on a worker. The store and the
    // services outlive the pool (shutdown waits for it before anything is destroyed).
    kestrova::VectorStore* store = m_vectorStore.get();
    auto embedder = m_embeddingService;
    const auto model = embedder->embeddingModelIdentifier();
    // The passages go on while this object lives; whether the run still owns the session is
    // decided by finishPreparation.
    runInBackground(
        whileAlive(this),
        [store, embedder, model, text, kept, matterId, stop = run->stopToken()] {
            std::vector<kestrova::DocumentChunk> chunks;
            try {
                const kestrova::HybridRetriever retriever(*store, *embedder, 60.0f);
                for (auto& scored : retriever.retrieveScored(text, kept, 5, model, matterId, stop)) {
                    chunks.push_back(std::move(scored.chunk));
                }
            } catch (...) {
                // A failed retrieval answers as a general chat; a stop is seen by the ownership
                // test.
                chunks.clear();
            }
            return chunks;
        },
        [text, sessionId, run, bypassPreflightGate](AppState& state,
                                                    std::vector<kestrova::DocumentChunk> chunks) {
            state.finishPreparation(text, sessionId, run, bypassPreflightGate, std::move(chunks));
        });
}

void AppState::finishPreparation(const std::string& text, const std::string& sessionId,
                                 std::shared_ptr<RunToken> run, bool bypassPreflightGate,
                                 std::vector<kestrova::DocumentChunk> chunks) {
    if (!canProceedWithRun(sessionId, run)) {
        return;
    }
    const auto found = session(sessionId);
    const std::string matterId = found ? found->matterId : m_activeMatterId;
    std::map<std::string, std::string> titles;
    for (const auto& d : documents(matterId)) {
        titles[d.id] = d.title;
    }
    const auto history = excludingEmptyAssistantMessages(messages(sessionId));
    PreparedPrompt prompt = preparePrompt(text, chunks, history, titles, ss(m_customSystemPrompt));

    PendingPreflightRequest request;
    request.id = kestrova::makeUuidString();
    request.sessionId = sessionId;
    request.userQuery = text;
    request.retrievedChunks = std::move(prompt.keptChunks);
    request.assembledSystemPrompt = std::move(prompt.systemPrompt);
    request.assembledUserPrompt = std::move(prompt.userPrompt);
    request.citedAnchors = std::move(prompt.citedAnchors);
    request.keptHistory = std::move(prompt.keptHistory);
    request.modelIdentifier = ss(currentModelIdentifier());
    request.mode = m_tokenBudgetMode;
    request.manualCapTokens = m_manualMaxOutputTokens;
    request.elasticCeilingTokens = m_elasticCeilingTokens;
    request.enableThinking = m_enableThinking;

    countMaskingAndEstimate(request);

    if (gateLetsRun(request, bypassPreflightGate)) {
        executePreparedRequest(std::move(request), std::nullopt, std::nullopt, true, run);
        return;
    }
    releaseTaskOwnership(sessionId, run->runId());
    setPendingPreflight(sessionId, std::move(request));
}

} // namespace vantorel

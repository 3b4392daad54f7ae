// Executing a prepared request: the user's turn, the assistant message, the model stream
// consumed on a worker and published piece by piece, and the end of the run.
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RunStarts.h"

#include "KestrovaApp/state/AutomaticTitle.h"
#include "KestrovaApp/state/PromptPreparation.h"
#include "KestrovaApp/state/RunToken.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/platform/Uuid.h"
#include "KestrovaEngine/retrieval/PIIStreamRestorer.h"

#include <algorithm>

namespace vantorel {

void AppState::executePreparedRequest(PendingPreflightRequest request,
                                      std::optional<int> overrideMaxTokens,
                                      std::optional<std::string> replacingMessageId,
                                      bool appendUserTurn, std::shared_ptr<RunToken> run) {
    const std::string sessionId = request.sessionId;
    if (!canProceedWithRun(sessionId, run)) {
        return;
    }
    if (const auto blocked = strictLocalValidationErrorIfBlocked()) {
        setErrorMessage(qs(*blocked));
        releaseTaskOwnership(sessionId, run->runId());
        return;
    }
    setGenerating(sessionId, true);
    if (appendUserTurn) {
        appendUserMessageAndUpdateSession(request.userQuery, sessionId);
    }

    // Exactly what prompt assembly kept and counted goes out: its passages, its history and
    // the question as the last user message.
    std::vector<kestrova::ChatMessage> outgoing = request.keptHistory;
    outgoing.emplace_back(kestrova::makeUuidString(), sessionId, kestrova::ChatMessage::Role::user,
                          request.userQuery, std::nullopt, std::vector<kestrova::CitedAnchor>{},
                          kestrova::Date::now());
    std::string systemPrompt = request.assembledSystemPrompt;
    std::vector<kestrova::DocumentChunk> contextChunks = request.retrievedChunks;

    ChatRunStart start;
    if (m_selectedEngineType == EngineType::cloud && m_obfuscateCloudPII) {
        auto masked = obfuscateForCloud(systemPrompt, contextChunks, outgoing, std::nullopt);
        systemPrompt = std::move(masked.systemPrompt);
        contextChunks = std::move(masked.chunks);
        outgoing = std::move(masked.messages);
        if (!masked.session.reverseMap().empty()) {
            start.answerRestorer = std::make_unique<kestrova::PIIStreamRestorer>(masked.session.reverseMap());
            start.thinkingRestorer = std::make_unique<kestrova::PIIStreamRestorer>(masked.session.reverseMap());
        }
    }

    const std::string messageId = replacingMessageId.value_or(kestrova::makeUuidString());
    m_retryOffers->withdraw(messageId);
    auto& transcript = ensureSessionState(sessionId)->messages();
    kestrova::ChatMessage assistant(messageId, sessionId, kestrova::ChatMessage::Role::assistant, "",
                                    std::nullopt, {}, kestrova::Date::now());
    // A replaced answer stays shown as it was until the first new text arrives: a run that
    // fails or is stopped before then leaves it unchanged.
    if (replacingMessageId) {
        transcript.update(messageId, [&](kestrova::ChatMessage& shown) {
            assistant.createdAt = shown.createdAt;
            start.replacedMessage = shown;
        });
    }
    if (!start.replacedMessage) {
        transcript.append(assistant);
    }

    const int outputLimit = overrideMaxTokens.value_or(request.estimate.recommendedMaxTokens);
    kestrova::InferenceParameters parameters(0.2f, outputLimit, 0.9f, {}, systemPrompt,
                                             request.enableThinking);

    start.request = std::move(request);
    start.run = run;
    start.assistantMessage = std::move(assistant);
    start.outputLimit = outputLimit;
    // Failures are told apart by the engine and model this stream is asked of, not by what is
    // selected when it ends.
    start.engine = m_selectedEngineType;
    start.modelTag = m_activeOllamaModelTag;
    startChatRun(*this, std::move(start), m_inferenceService, std::move(outgoing),
                 std::move(contextChunks), std::move(parameters));
}

void AppState::appendUserMessageAndUpdateSession(const std::string& text, const std::string& sessionId) {
    kestrova::ChatMessage message(kestrova::makeUuidString(), sessionId, kestrova::ChatMessage::Role::user,
                                  text, std::nullopt, {}, kestrova::Date::now());
    ensureSessionState(sessionId)->messages().append(message);
    m_storeWriter->saveMessage(message);

    auto found = session(sessionId);
    if (!found) {
        return;
    }
    if (found->title == "New Chat" || found->title == "General") {
        if (const auto title = automaticTitle(text); !title.empty()) {
            found->title = title;
        }
    }
    found->modelIdentifier = ss(currentModelIdentifier());
    found->updatedAt = kestrova::Date::now();
    replaceSession(*found);
    m_storeWriter->saveSession(*found);
}

} // namespace vantorel

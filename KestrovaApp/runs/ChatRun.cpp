#include "KestrovaApp/runs/ChatRun.h"

#include "KestrovaApp/controls/DisplayBeat.h"

#include "KestrovaApp/runs/FailureClassifier.h"
#include "KestrovaApp/state/RunToken.h"
#include "KestrovaApp/runs/StreamPump.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/retrieval/CitationParser.h"
#include "KestrovaEngine/retrieval/ModelThroughputStore.h"
#include "KestrovaEngine/retrieval/PIIStreamRestorer.h"

#include <set>

namespace vantorel {

namespace {

bool isBlank(const std::string& text) {
    return qs(text).trimmed().isEmpty();
}

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

ChatRun::ChatRun(AppState& state, Start start)
    : QObject(&state), m_state(state), m_start(std::move(start)) {
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(publishInterval);
    connect(&m_publishTimer, &QTimer::timeout, this, &ChatRun::publish);
    m_checkpointTimer.setSingleShot(true);
    m_checkpointTimer.setInterval(checkpointInterval);
    connect(&m_checkpointTimer, &QTimer::timeout, this, &ChatRun::storeCheckpoint);
}

ChatRun::~ChatRun() = default;

void ChatRun::stream(std::shared_ptr<kestrova::InferenceService> service,
                     std::vector<kestrova::ChatMessage> messages,
                     std::vector<kestrova::DocumentChunk> contextChunks,
                     kestrova::InferenceParameters parameters) {
    // A stop ends the answer at once with the stop text; pieces still on their way are dropped.
    m_start.run->setOnCancel([this] {
        if (!m_finished) {
            fail(std::make_exception_ptr(kestrova::CancellationError()));
        }
    });
    m_startedAt = std::chrono::steady_clock::now();
    const QUuid runId = m_start.run->runId();
    startStreamPump(std::move(service), std::move(messages), std::move(contextChunks),
                    std::move(parameters), m_start.run->stopToken(), this,
                    {[this, runId](kestrova::InferenceStreamChunk element) { handle(runId, element); },
                     [this, runId](std::exception_ptr error) { streamEnded(runId, error); }});
}

void ChatRun::handle(const QUuid& runId, const kestrova::InferenceStreamChunk& element) {
    // An element of a run that was stopped or superseded is dropped: elements already queued
    // when the stop came would otherwise land in the answer after its stop text.
    if (m_finished || runId != m_start.run->runId() ||
        !m_state.runOwnsSession(m_start.request.sessionId, runId)) {
        return;
    }
    if (m_start.run->isCancelled()) {
        fail(std::make_exception_ptr(kestrova::CancellationError()));
        return;
    }
    if (const auto* thinking = element.asThinking()) {
        appendText(true, thinking->text);
    } else if (const auto* content = element.asContent()) {
        appendText(false, content->text);
    } else if (const auto* finished = element.asFinished()) {
        m_lastReason = finished->reason;
    }
}

void ChatRun::appendText(bool thinking, const std::string& text) {
    if (!m_firstTextAt) {
        m_firstTextAt = std::chrono::steady_clock::now();
    }
    auto& restorer = thinking ? m_start.thinkingRestorer : m_start.answerRestorer;
    const std::string released = restorer ? restorer->processChunk(text) : text;
    if (released.empty()) {
        return;
    }
    auto& message = m_start.assistantMessage;
    if (thinking) {
        message.thinkingContent = message.thinkingContent.value_or("") + released;
    } else {
        message.content += released;
    }
    schedulePublish();
    scheduleCheckpoint();
}

void ChatRun::flushRestorers() {
    auto& message = m_start.assistantMessage;
    bool changed = false;
    if (m_start.thinkingRestorer) {
        const std::string rest = m_start.thinkingRestorer->flush();
        if (!rest.empty()) {
            message.thinkingContent = message.thinkingContent.value_or("") + rest;
            changed = true;
        }
    }
    if (m_start.answerRestorer) {
        const std::string rest = m_start.answerRestorer->flush();
        if (!rest.empty()) {
            message.content += rest;
            changed = true;
        }
    }
    if (changed) {
        publish();
    }
}

void ChatRun::schedulePublish() {
    // Pieces arriving within one interval are shown together: the transcript lays out the
    // growing answer again on every change, which costs more than the piece itself.
    if (!m_publishTimer.isActive()) {
        m_publishTimer.start();
    }
}

void ChatRun::scheduleCheckpoint() {
    // New text starts the interval; the pieces that arrive within it are stored together.
    if (!m_checkpointTimer.isActive()) {
        m_checkpointTimer.start();
    }
}

void ChatRun::storeCheckpoint() {
    // The answer as it stands, through the ordered writer like its final save, which comes
    // after it and replaces it. Its citations go with it, so that an answer a crash cut short
    // still opens its passages.
    if (!m_finished) {
        kestrova::ChatMessage stored = m_start.assistantMessage;
        stored.citations = citationsIn(stored.content);
        m_state.storeWriter().saveMessage(stored);
    }
}

std::vector<kestrova::CitedAnchor> ChatRun::citationsIn(const std::string& content) const {
    // Each cited passage once, in the order of the passages, however often it is cited.
    std::set<std::int64_t> cited;
    for (const auto& citation :
         kestrova::CitationParser::parseCitations(content, m_start.request.citedAnchors)) {
        cited.insert(citation.sourceIndex);
    }
    std::vector<kestrova::CitedAnchor> citations;
    for (const auto& anchor : m_start.request.citedAnchors) {
        if (cited.count(anchor.sourceIndex) > 0) {
            citations.push_back(anchor);
        }
    }
    return citations;
}

void ChatRun::publish() {
    m_publishTimer.stop();
    const auto& message = m_start.assistantMessage;
    if (auto* session = m_state.sessionStateFor(message.sessionId)) {
        session->messages().update(message.id, [&](kestrova::ChatMessage& shown) {
            shown.content = message.content;
            shown.thinkingContent = message.thinkingContent;
            shown.citations = message.citations;
        });
    }
    // The busy indicators' step due soon goes into the frame that shows this text.
    DisplayBeat::instance().alongside();
}

void ChatRun::streamEnded(const QUuid& runId, std::exception_ptr error) {
    m_pumpDone = true;
    if (!m_finished && runId == m_start.run->runId()) {
        if (error) {
            fail(error);
        } else if (m_start.run->isCancelled()) {
            fail(std::make_exception_ptr(kestrova::CancellationError()));
        } else {
            finishNormally();
        }
    }
    if (m_finished) {
        deleteLater();
    }
}

void ChatRun::finishNormally() {
    flushRestorers();
    auto& message = m_start.assistantMessage;
    const int outputTokens =
        kestrova::SemanticChunker::estimateTokenCount(message.thinkingContent.value_or("")) +
        kestrova::SemanticChunker::estimateTokenCount(message.content);
    const bool stoppedAtLimit = m_lastReason == kestrova::StreamFinishReason::length;
    if (!isBlank(message.content)) {
        if (stoppedAtLimit) {
            m_state.retryOffers().offer(message.id, m_start.outputLimit, m_start.request);
        }
    } else if (!message.thinkingContent || isBlank(*message.thinkingContent)) {
        message.content =
            "The model returned an empty response. Please try again or check Prompt & Engine "
            "settings.";
        publish();
    } else if (stoppedAtLimit) {
        message.content = "Hit the " + std::to_string(m_start.outputLimit) +
                          (m_start.outputLimit > 32767
                               ? "-token maximum limit while thinking. Try disabling Thinking or "
                                 "rephrasing your prompt."
                               : "-token limit while thinking. Use 'Increase Limit & Retry' below "
                                 "or disable Thinking.");
        publish();
        m_state.retryOffers().offer(message.id, m_start.outputLimit, m_start.request);
    } else {
        message.content = "The model finished its reasoning above without producing a separate "
                          "summary. Try retrying or rephrasing.";
        publish();
    }

    if (auto citations = citationsIn(message.content); !citations.empty()) {
        message.citations = std::move(citations);
    }
    // Also shows the last pieces still waiting for the publish interval.
    publish();
    m_state.storeWriter().saveMessage(message);

    const auto now = std::chrono::steady_clock::now();
    const double total = secondsBetween(m_startedAt, now);
    const double firstToken = m_firstTextAt ? secondsBetween(m_startedAt, *m_firstTextAt) : total;
    // The throughput store writes the settings file: on the settings writer, off this thread.
    kestrova::ModelThroughputStore* throughput = &m_state.throughputStore();
    const auto request = m_start.request;
    const double ram = m_state.hardwareRAM();
    m_state.settingsWriter().enqueue([throughput, request, outputTokens, firstToken, total, ram] {
        throughput->recordMeasurement(request.modelIdentifier, request.estimate.inputTokens,
                                      outputTokens, firstToken, total, ram,
                                      request.estimate.isCloudRequest);
    });
    finish();
}

bool ChatRun::hasNewText() const {
    const auto& message = m_start.assistantMessage;
    return !message.content.empty() || !message.thinkingContent.value_or("").empty();
}

void ChatRun::restoreReplacedMessage(std::exception_ptr error) {
    // Nothing new was shown: the earlier answer is still in the transcript and in the store.
    switch (classifyStreamFailure(error, m_start.run->isCancelled(), m_start.engine)) {
    case StreamFailureKind::stopped:
        break;
    case StreamFailureKind::connection:
        m_state.setErrorMessage(qs(connectionFailureBanner()));
        break;
    case StreamFailureKind::missingModel:
        m_state.setErrorMessage(qs(missingModelBanner(m_start.modelTag)));
        break;
    case StreamFailureKind::other:
        m_state.setErrorMessage(qs("Error: " + kestrova::describeException(error)));
        break;
    }
    const auto& retry = m_start.request.retry;
    if (retry && m_state.session(m_start.request.sessionId)) {
        m_state.retryOffers().offer(m_start.replacedMessage->id, retry->usedMaxTokens,
                                               m_start.request);
    }
    finish();
}

void ChatRun::fail(std::exception_ptr error) {
    flushRestorers();
    if (m_start.replacedMessage && !hasNewText()) {
        restoreReplacedMessage(error);
        return;
    }
    auto& message = m_start.assistantMessage;
    switch (classifyStreamFailure(error, m_start.run->isCancelled(), m_start.engine)) {
    case StreamFailureKind::stopped:
        message.content = isBlank(message.content) ? std::string("[Stopped by user]")
                                                   : message.content + "\n\n[Stopped by user]";
        break;
    case StreamFailureKind::connection:
        message.content = connectionFailureAnswer();
        m_state.setErrorMessage(qs(connectionFailureBanner()));
        break;
    case StreamFailureKind::missingModel:
        message.content = missingModelAnswer(m_start.modelTag);
        m_state.setErrorMessage(qs(missingModelBanner(m_start.modelTag)));
        break;
    case StreamFailureKind::other:
        message.content = "Error: " + kestrova::describeException(error);
        break;
    }
    publish();
    m_state.storeWriter().saveMessage(message);
    finish();
}

void ChatRun::finish() {
    m_finished = true;
    m_checkpointTimer.stop();
    m_start.run->setOnCancel(nullptr);
    m_state.releaseTaskOwnership(m_start.request.sessionId, m_start.run->runId());
    if (m_pumpDone) {
        deleteLater();
    }
}

} // namespace vantorel

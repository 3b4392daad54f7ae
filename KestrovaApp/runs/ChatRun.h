// The execution of one prepared chat request after its user turn: the assistant message that
// grows while the answer streams, the restoring of masked personal data, and the end of the
// run (the answer's final text, its citations, its save, the throughput measurement).
// One object per run, owned by AppState; it goes away once its stream has ended.
// Thread rules: main thread only; the stream itself is drained on a pool thread.
#pragma once

#include "KestrovaApp/state/ChatRunStart.h"

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/model/ChatMessage.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {
class InferenceService;
} // namespace kestrova

namespace vantorel {

class AppState;

class ChatRun final : public QObject {
    Q_OBJECT
public:
    using Start = ChatRunStart;
    // How often the growing answer is shown at most while pieces stream in.
    static constexpr std::chrono::milliseconds publishInterval{33};
    // How often the growing answer is stored at most while pieces stream in: a crash loses at
    // most this much of it, and a long answer costs a few writes a second, not one a piece.
    static constexpr std::chrono::milliseconds checkpointInterval{500};
    ChatRun(AppState& state, Start start);
    ~ChatRun() override;

    // Asks `service` for the stream and consumes it.
    void stream(std::shared_ptr<kestrova::InferenceService> service,
                std::vector<kestrova::ChatMessage> messages,
                std::vector<kestrova::DocumentChunk> contextChunks,
                kestrova::InferenceParameters parameters);

private:
    void handle(const QUuid& runId, const kestrova::InferenceStreamChunk& element);
    void streamEnded(const QUuid& runId, std::exception_ptr error);
    void finishNormally();
    void fail(std::exception_ptr error);
    bool hasNewText() const;
    void restoreReplacedMessage(std::exception_ptr error);
    void flushRestorers();
    void appendText(bool thinking, const std::string& text);
    void schedulePublish();
    void publish();
    void scheduleCheckpoint();
    void storeCheckpoint();
    // The request's passages that `content` cites.
    std::vector<kestrova::CitedAnchor> citationsIn(const std::string& content) const;
    void finish();

    AppState& m_state;
    Start m_start;
    std::chrono::steady_clock::time_point m_startedAt;
    std::optional<std::chrono::steady_clock::time_point> m_firstTextAt;
    std::optional<kestrova::StreamFinishReason> m_lastReason;
    bool m_finished = false;
    bool m_pumpDone = false;
    QTimer m_publishTimer;
    QTimer m_checkpointTimer;
};

} // namespace vantorel

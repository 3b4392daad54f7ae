// The streaming wrapper every model back end answers through: the chunk stream that runs one
// back end's producer on a thread of its own, the pump of a provider's server-sent events into
// it, and the text view of the chunks. What sets one back end apart comes in as parameters.
//
// Thread rules: a producer and the pump run on the stream's own thread; the text view works
// inside next(), on its consumer's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/inference/RunnerSupport.h"
#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/platform/AsyncStream.h"
#include "KestrovaEngine/platform/HttpSession.h"

namespace kestrova::AnswerStream {

using Chunks = AsyncStream<InferenceStreamChunk>;
using Producer = std::function<void(
    Chunks::Continuation& out, const std::vector<ChatMessage>& messages,
    const std::vector<DocumentChunk>& contextChunks, const InferenceParameters& parameters)>;

// The chunks `produce` yields for the request, produced on the stream's own thread from copies
// of the request. The stream holds `owner` until it has ended; it ends with CancellationError
// once cancelled, with whatever `produce` throws, else normally. `afterEnd`, when given, runs
// once the stream has ended, however it ended.
Chunks start(std::shared_ptr<const void> owner, Producer produce, std::vector<ChatMessage> messages,
             std::vector<DocumentChunk> contextChunks, InferenceParameters parameters,
             std::function<void()> afterEnd = {});

// What sets one provider's streamed chat answer apart.
struct EventDialect {
    // A failed answer throws EngineError of `domain` with `errorCode` (the status when absent)
    // and `errorPrefix` + "HTTP <status>" (requireSuccess()).
    const char* domain;
    std::string_view errorPrefix;
    std::optional<std::int64_t> errorCode;
    // One data payload decoded; may throw the provider's error event.
    RunnerSupport::ChatStreamEvent (*decode)(const std::string& payload,
                                             const std::optional<std::string>& key);
    // Content may carry the model's reasoning in think tags, to be split off as thinking.
    bool splitsThinkingTags;
};

// Opens `request` under the stream's stop token and passes a failed answer's error on (its
// excerpt with `key` masked). Then yields each event's thinking and content in order, up to the
// provider's last event or the end of the body, and finally the finish reason the events gave
// (stop when none did). Throws CancellationError as soon as `out` is cancelled.
void pumpEvents(Chunks::Continuation& out, const HttpSession& session, const HttpRequest& request,
                const std::optional<std::string>& key, const EventDialect& dialect);

// The answer text of a chunk stream: content pieces as they come; when no content came at all
// and `reasoningWhenNoAnswer` is set, the whole reasoning as one piece at the end. A failure
// passes through; cancelling the text stream cancels the chunk stream.
AsyncStream<std::string> answerText(Chunks chunks, bool reasoningWhenNoAnswer = true);

} // namespace kestrova::AnswerStream

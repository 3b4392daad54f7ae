#include "KestrovaEngine/inference/AnswerStream.h"

#include "KestrovaEngine/inference/ThinkingTagStreamParser.h"

namespace kestrova::AnswerStream {

Chunks start(std::shared_ptr<const void> owner, Producer produce, std::vector<ChatMessage> messages,
             std::vector<DocumentChunk> contextChunks, InferenceParameters parameters,
             std::function<void()> afterEnd) {
    return Chunks([owner = std::move(owner), produce = std::move(produce),
                   messages = std::move(messages), contextChunks = std::move(contextChunks),
                   parameters = std::move(parameters),
                   afterEnd = std::move(afterEnd)](Chunks::Continuation& out) {
        // Ended here rather than by the stream itself, so that afterEnd comes after the end.
        try {
            produce(out, messages, contextChunks, parameters);
            if (out.isCancelled()) {
                throw CancellationError();
            }
            out.finish();
        } catch (...) {
            out.finish(std::current_exception());
        }
        if (afterEnd) {
            afterEnd();
        }
    });
}

void pumpEvents(Chunks::Continuation& out, const HttpSession& session, const HttpRequest& request,
                const std::optional<std::string>& key, const EventDialect& dialect) {
    HttpResponseStream response = session.open(request, out.stopToken());
    RunnerSupport::requireSuccess(response, key, dialect.domain, dialect.errorPrefix,
                                  dialect.errorCode);

    ThinkingTagStreamParser parser;
    StreamFinishReason reason = StreamFinishReason::stop;
    auto yieldAll = [&](std::vector<InferenceStreamChunk> chunks) {
        for (auto& chunk : chunks) {
            out.yield(std::move(chunk));
        }
    };
    RunnerSupport::readEventPayloads(response, [&](const std::string& payload) {
        if (out.isCancelled()) {
            throw CancellationError();
        }
        const RunnerSupport::ChatStreamEvent event = dialect.decode(payload, key);
        if (event.finishReason) {
            reason = *event.finishReason;
        }
        if (event.thinking) {
            out.yield(InferenceStreamChunk::thinking(*event.thinking));
        }
        if (event.content) {
            if (dialect.splitsThinkingTags) {
                yieldAll(parser.feed(*event.content));
            } else {
                out.yield(InferenceStreamChunk::content(*event.content));
            }
        }
        return !event.last;
    });
    if (out.isCancelled()) {
        throw CancellationError();
    }
    if (dialect.splitsThinkingTags) {
        yieldAll(parser.finish());
    }
    out.yield(InferenceStreamChunk::finished(reason));
}

AsyncStream<std::string> answerText(Chunks chunks, bool reasoningWhenNoAnswer) {
    struct Seen {
        std::string reasoning;
        bool content = false;
    };
    auto seen = std::make_shared<Seen>();
    using Text = AsyncStream<std::string>;
    return Text::transformed<InferenceStreamChunk>(
        std::move(chunks),
        [seen](InferenceStreamChunk chunk, Text::Output& out) {
            if (const auto* thinking = chunk.asThinking()) {
                seen->reasoning += thinking->text;
            } else if (const auto* content = chunk.asContent()) {
                seen->content = true;
                out.yield(content->text);
            }
        },
        [seen, reasoningWhenNoAnswer](Text::Output& out) {
            if (reasoningWhenNoAnswer && !seen->content && !seen->reasoning.empty()) {
                out.yield(std::move(seen->reasoning));
            }
        });
}

} // namespace kestrova::AnswerStream

/*
 * Checks what the inference interface provides to every back end: the mapping of finish reasons,
 * the default thinking stream built over a plain text stream, the trimming of the embedding
 * model's name, and the comparison of parameters. A scripted back end supplies the text pieces and
 * an optional failure, so no server is needed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "KestrovaEngine/inference/InferenceService.h"

using namespace kestrova;

namespace {

// A back end whose text stream is scripted: the given pieces, then an optional failure.
class ScriptedService final : public InferenceService {
public:
    ScriptedService(std::vector<std::string> pieces, bool fail, std::optional<std::string> model = std::nullopt)
        : m_pieces(std::move(pieces)), m_fail(fail), m_model(std::move(model)) {}

    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>&, const std::vector<DocumentChunk>&,
                                        const InferenceParameters&) override {
        // The producer gets its own copies of the pieces and the flag, so it does not refer back
        // to the service object.
        return AsyncStream<std::string>([pieces = m_pieces, fail = m_fail](auto& c) {
            for (const auto& p : pieces) {
                c.yield(p);
            }
            // Thrown after the last piece, so a reader has something to receive before the
            // failure.
            if (fail) {
                throw std::runtime_error("server went away");
            }
        });
    }
    std::vector<float> generateEmbedding(const std::string&, std::stop_token) override { return {}; }
    ModelState currentModelState() const override { return ModelState::ready("x"); }
    void unloadModel() override {}

protected:
    std::optional<std::string> configuredEmbeddingModel() const override { return m_model; }

private:
    std::vector<std::string> m_pieces;
    bool m_fail;
    std::optional<std::string> m_model;
};

// Keeps the chunks that came before a failure and stores the exception instead of passing it on.
// The error argument is not cleared on success, so it must be empty at the start.
std::vector<InferenceStreamChunk> collect(AsyncStream<InferenceStreamChunk>& s, std::exception_ptr& error) {
    std::vector<InferenceStreamChunk> out;
    try {
        while (auto c = s.next()) {
            out.push_back(*c);
        }
    } catch (...) {
        error = std::current_exception();
    }
    return out;
}

} // namespace

TEST(StreamFinishReason, ProviderMappingAndRawValues) {
    // Surrounding white space and case are ignored, as " END_TURN\n" shows. Words outside the
    // known ones, and the empty string, give unknown rather than an error.
    struct Case {
        const char* provider;
        StreamFinishReason reason;
    } cases[] = {
        {" END_TURN\n", StreamFinishReason::stop}, {"MAX_TOKENS", StreamFinishReason::length},
        {"length", StreamFinishReason::length},    {"eos", StreamFinishReason::stop},
        {"stop_sequence", StreamFinishReason::stop}, {"content_filter", StreamFinishReason::unknown},
        {"tool_use", StreamFinishReason::unknown}, {"cancelled", StreamFinishReason::unknown},
        {"", StreamFinishReason::unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streamFinishReasonFromProvider(c.provider), c.reason) << c.provider;
    }
    // Raw values, unlike provider words, must match exactly, so the capital letter gives no value.
    EXPECT_EQ(streamFinishReasonFromRawValue("Stop"), std::nullopt);
    EXPECT_EQ(streamFinishReasonFromRawValue("stop"), StreamFinishReason::stop);
}

TEST(InferenceService, DefaultThinkingStreamWrapsTheTextStream) {
    std::exception_ptr error;
    // Even a text stream without pieces must end with a finished chunk.
    ScriptedService empty({}, false);
    auto s1 = empty.streamChatWithThinking({}, {}, {});
    auto got = collect(s1, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(got, std::vector{InferenceStreamChunk::finished(StreamFinishReason::stop)});

    ScriptedService failing({"a", "b"}, true);
    auto s2 = failing.streamChatWithThinking({}, {}, {});
    got = collect(s2, error);
    ASSERT_TRUE(error);
    // After a failure the pieces stay, but no finished chunk follows them.
    EXPECT_EQ(got, (std::vector{InferenceStreamChunk::content("a"), InferenceStreamChunk::content("b")}));
}

TEST(InferenceService, EmbeddingModelIdentifierIsTrimmedAndBlankIsAbsent) {
    EXPECT_EQ(ScriptedService({}, false, " nomic-embed-text\n").embeddingModelIdentifier(), "nomic-embed-text");
    EXPECT_EQ(ScriptedService({}, false, " \t").embeddingModelIdentifier(), std::nullopt);
    EXPECT_EQ(ScriptedService({}, false).embeddingModelIdentifier(), std::nullopt);
}

TEST(InferenceParameters, AbsentSystemPromptDiffersFromEmpty) {
    InferenceParameters a(0.2f, 100, 0.9f, {}, std::nullopt, false);
    InferenceParameters b = a;
    // A prompt that is present but empty must not compare equal to an absent one.
    b.systemPrompt = "";
    EXPECT_NE(a, b);
    b.systemPrompt.reset();
    EXPECT_EQ(a, b);
}

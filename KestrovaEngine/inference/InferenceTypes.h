// The values that cross the inference interface: request parameters, stream elements, finish
// reasons and a back end's model state. All are immutable values once built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

struct InferenceParameters {
    float temperature = 0;
    std::int64_t maxTokens = 0;
    float topP = 0;
    std::vector<std::string> stopSequences;
    std::optional<std::string> systemPrompt; // absent: the back end's built-in prompt
    bool enableThinking = false;

    InferenceParameters() = default;
    InferenceParameters(float temperature, std::int64_t maxTokens, float topP,
                        std::vector<std::string> stopSequences,
                        std::optional<std::string> systemPrompt, bool enableThinking)
        : temperature(temperature), maxTokens(maxTokens), topP(topP),
          stopSequences(std::move(stopSequences)), systemPrompt(std::move(systemPrompt)),
          enableThinking(enableThinking) {}
    bool operator==(const InferenceParameters&) const = default;
};

enum class StreamFinishReason { stop, length, cancelled, unknown };

std::string_view rawValue(StreamFinishReason reason);
// Exact, case-sensitive match of the four raw values; absent for any other text.
std::optional<StreamFinishReason> streamFinishReasonFromRawValue(std::string_view raw);
// Maps a provider's finish reason: "length"/"max_tokens" give length; "stop", "eos",
// "end_turn", "stop_sequence" give stop; anything else unknown (trimmed, case-insensitive).
StreamFinishReason streamFinishReasonFromProvider(std::string_view providerReason);

// One element of an answer stream: a reasoning fragment, an answer fragment, or the end marker.
class InferenceStreamChunk {
public:
    struct Thinking {
        std::string text;
        bool operator==(const Thinking&) const = default;
    };
    struct Content {
        std::string text;
        bool operator==(const Content&) const = default;
    };
    struct Finished {
        StreamFinishReason reason;
        bool operator==(const Finished&) const = default;
    };

    static InferenceStreamChunk thinking(std::string text) { return InferenceStreamChunk(Thinking{std::move(text)}); }
    static InferenceStreamChunk content(std::string text) { return InferenceStreamChunk(Content{std::move(text)}); }
    static InferenceStreamChunk finished(StreamFinishReason reason) { return InferenceStreamChunk(Finished{reason}); }

    const Thinking* asThinking() const { return std::get_if<Thinking>(&m_value); }
    const Content* asContent() const { return std::get_if<Content>(&m_value); }
    const Finished* asFinished() const { return std::get_if<Finished>(&m_value); }
    const std::variant<Thinking, Content, Finished>& value() const { return m_value; }
    bool operator==(const InferenceStreamChunk&) const = default;

private:
    explicit InferenceStreamChunk(std::variant<Thinking, Content, Finished> v) : m_value(std::move(v)) {}
    std::variant<Thinking, Content, Finished> m_value;
};

// A back end's model: nothing loaded, being fetched (progress), ready (what is ready), or failed.
class ModelState {
public:
    struct Uninitialized {
        bool operator==(const Uninitialized&) const = default;
    };
    struct Downloading {
        double progress;
        bool operator==(const Downloading&) const = default;
    };
    struct Ready {
        std::string name;
        bool operator==(const Ready&) const = default;
    };
    struct Error {
        std::string message;
        bool operator==(const Error&) const = default;
    };

    static ModelState uninitialized() { return ModelState(Uninitialized{}); }
    static ModelState downloading(double progress) { return ModelState(Downloading{progress}); }
    static ModelState ready(std::string name) { return ModelState(Ready{std::move(name)}); }
    static ModelState error(std::string message) { return ModelState(Error{std::move(message)}); }

    const std::variant<Uninitialized, Downloading, Ready, Error>& value() const { return m_value; }
    bool isReady() const { return std::holds_alternative<Ready>(m_value); }
    bool operator==(const ModelState&) const = default;

private:
    explicit ModelState(std::variant<Uninitialized, Downloading, Ready, Error> v) : m_value(std::move(v)) {}
    std::variant<Uninitialized, Downloading, Ready, Error> m_value;
};

} // namespace kestrova

#include "KestrovaEngine/inference/AnthropicRunner.h"

#include <functional>

#include "KestrovaEngine/inference/AnswerStream.h"
#include "KestrovaEngine/inference/EndpointPolicy.h"
#include "KestrovaEngine/inference/RunnerSupport.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

using RunnerSupport::textMember;

constexpr const char* kDomain = "AnthropicRunner";
constexpr std::chrono::seconds kChatTimeout{60};
constexpr std::chrono::seconds kModelListTimeout{10};

EngineError runnerError(std::int64_t code, std::string description) {
    return EngineError(kDomain, code, std::move(description));
}

bool hasExtendedThinking(const std::string& model) {
    std::string lowered = unicode::lowercased(model);
    return lowered.find("sonnet-4") != std::string::npos ||
           lowered.find("opus-4") != std::string::npos ||
           lowered.find("3-7-sonnet") != std::string::npos;
}

const json::Value* objectMember(const json::Value& object, const char* key) {
    auto found = object.find(key);
    return (found != object.end() && found->is_object()) ? &*found : nullptr;
}

// One payload of a Messages API stream, read by its "type". Payloads that are not typed JSON
// objects, and types of no concern here, say nothing; an error event throws its error.
RunnerSupport::ChatStreamEvent decodeMessageEvent(const std::string& payload,
                                                  const std::optional<std::string>& key) {
    RunnerSupport::ChatStreamEvent decoded;
    if (payload.empty()) {
        return decoded;
    }
    auto event = json::tryParse(payload);
    if (!event || !event->is_object() || event->empty()) {
        return decoded;
    }
    const std::string* type = textMember(*event, "type");
    if (!type) {
        return decoded;
    }
    if (*type == "error") {
        // The server's message may echo the key or be huge: it is quoted as an excerpt.
        if (const json::Value* error = objectMember(*event, "error")) {
            const std::string* message = textMember(*error, "message");
            throw runnerError(500, "Anthropic error: " +
                                       (message ? RunnerSupport::errorExcerpt(*message, key)
                                                : "Unknown Anthropic stream error"));
        }
    } else if (*type == "message_delta") {
        if (const json::Value* delta = objectMember(*event, "delta")) {
            const std::string* stop = textMember(*delta, "stop_reason");
            if (stop && !unicode::isBlank(*stop)) {
                decoded.finishReason = streamFinishReasonFromProvider(*stop);
            }
        }
    } else if (*type == "message_stop") {
        decoded.last = true;
    } else if (*type == "content_block_delta") {
        if (const json::Value* delta = objectMember(*event, "delta")) {
            const std::string* deltaType = textMember(*delta, "type");
            if (deltaType && *deltaType == "thinking_delta") {
                if (const std::string* text = textMember(*delta, "thinking");
                    text && !text->empty()) {
                    decoded.thinking = *text;
                }
            } else if (deltaType && *deltaType == "text_delta") {
                if (const std::string* text = textMember(*delta, "text"); text && !text->empty()) {
                    decoded.content = *text;
                }
            }
        }
    }
    return decoded;
}

constexpr AnswerStream::EventDialect kMessageEvents{.domain = kDomain,
                                                    .errorPrefix = "Anthropic API error: ",
                                                    .errorCode = std::nullopt,
                                                    .decode = decodeMessageEvent,
                                                    .splitsThinkingTags = false};

} // namespace

AnthropicRunner::AnthropicRunner(Private, WebAddress baseURL, std::optional<std::string> apiKey,
                                 std::string chatModel, bool isStrictLocalMode,
                                 std::shared_ptr<HttpSession> session)
    : m_baseURL(std::move(baseURL)), m_isStrictLocalMode(isStrictLocalMode),
      m_session(session ? std::move(session) : HttpSession::shared()),
      m_currentModelState(ModelState::ready(m_baseURL.absoluteString())),
      m_chatModel(std::move(chatModel)), m_apiKey(std::move(apiKey)) {
}

std::shared_ptr<AnthropicRunner> AnthropicRunner::create(WebAddress baseURL,
                                                         std::optional<std::string> apiKey,
                                                         std::string chatModel,
                                                         bool isStrictLocalMode,
                                                         std::shared_ptr<HttpSession> session) {
    return std::make_shared<AnthropicRunner>(Private{}, std::move(baseURL), std::move(apiKey),
                                             std::move(chatModel), isStrictLocalMode,
                                             std::move(session));
}

std::string AnthropicRunner::chatModel() const {
    std::lock_guard lock(m_lock);
    return m_chatModel;
}
void AnthropicRunner::setChatModel(std::string model) {
    std::lock_guard lock(m_lock);
    m_chatModel = std::move(model);
}
std::optional<std::string> AnthropicRunner::apiKey() const {
    std::lock_guard lock(m_lock);
    return m_apiKey;
}
void AnthropicRunner::setApiKey(std::optional<std::string> key) {
    std::lock_guard lock(m_lock);
    m_apiKey = std::move(key);
}
ModelState AnthropicRunner::currentModelState() const {
    std::lock_guard lock(m_lock);
    return m_currentModelState;
}
void AnthropicRunner::unloadModel() {
    std::lock_guard lock(m_lock);
    m_currentModelState = ModelState::uninitialized();
}

void AnthropicRunner::validateEndpoint() const {
    std::string scheme = m_baseURL.lowercasedScheme();
    if (scheme != "http" && scheme != "https") {
        throw runnerError(1, "Invalid scheme '" + scheme +
                                 "'. Only http and https endpoints are supported.");
    }
    std::string host = m_baseURL.lowercasedHost();
    if (host.empty()) {
        throw runnerError(2, "Missing host in endpoint URL.");
    }
    if (m_isStrictLocalMode && !EndpointPolicy::isLoopbackHost(host)) {
        throw runnerError(
            1, "Strict Local Mode blocks external Anthropic cloud calls (" + host +
                   "). Turn off Strict Local Mode in Prompt & Engine Settings to connect.");
    }
}

HttpRequest AnthropicRunner::makeRequest(std::string method, const WebAddress& url,
                                         std::chrono::milliseconds timeout) const {
    HttpRequest request(std::move(method), url);
    request.timeout = timeout;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("anthropic-version", "2023-06-01");
    if (auto key = RunnerSupport::usableKey(apiKey())) {
        request.setHeader("x-api-key", *key);
    }
    return request;
}

AsyncStream<InferenceStreamChunk>
AnthropicRunner::streamChatWithThinking(const std::vector<ChatMessage>& messages,
                                        const std::vector<DocumentChunk>& contextChunks,
                                        const InferenceParameters& parameters) {
    return AnswerStream::start(shared_from_this(),
                               std::bind_front(&AnthropicRunner::produceChat, this), messages,
                               contextChunks, parameters);
}

void AnthropicRunner::produceChat(AsyncStream<InferenceStreamChunk>::Continuation& out,
                                  const std::vector<ChatMessage>& messages,
                                  const std::vector<DocumentChunk>& contextChunks,
                                  const InferenceParameters& parameters) const {
    validateEndpoint();
    HttpRequest request =
        makeRequest("POST", m_baseURL.appendingPathComponent("messages"), kChatTimeout);

    json::Value list = json::Value::array();
    for (const auto& message : messages) {
        if (message.role == ChatMessage::Role::user) {
            list.push_back({{"role", "user"}, {"content", message.content}});
        } else if (message.role == ChatMessage::Role::assistant &&
                   !unicode::isBlank(message.content)) {
            list.push_back({{"role", "assistant"}, {"content", message.content}});
        }
    }
    json::Value body = json::Value::object();
    body["model"] = chatModel();
    body["max_tokens"] = std::max<std::int64_t>(parameters.maxTokens, 1024);
    body["stream"] = true;
    body["system"] = RunnerSupport::systemText(parameters, contextChunks);
    body["messages"] = std::move(list);
    bool thinking = parameters.enableThinking && hasExtendedThinking(chatModel()) &&
                    parameters.maxTokens >= 2048;
    if (thinking) {
        body["thinking"] = {
            {"type", "enabled"},
            {"budget_tokens", std::min<std::int64_t>(parameters.maxTokens / 2, 1536)}};
    } else {
        body["temperature"] = RunnerSupport::number(parameters.temperature, "temperature");
    }
    request.body = json::dump(body);
    AnswerStream::pumpEvents(out, *m_session, request, RunnerSupport::usableKey(apiKey()),
                             kMessageEvents);
}

AsyncStream<std::string>
AnthropicRunner::streamChat(const std::vector<ChatMessage>& messages,
                            const std::vector<DocumentChunk>& contextChunks,
                            const InferenceParameters& parameters) {
    // Reasoning is dropped here, even when the model gave nothing else.
    return AnswerStream::answerText(streamChatWithThinking(messages, contextChunks, parameters),
                                    false);
}

std::vector<float> AnthropicRunner::generateEmbedding(const std::string&, std::stop_token) {
    throw runnerError(6, "Anthropic does not host embeddings; local embeddings remain on device.");
}

std::vector<std::string> AnthropicRunner::fetchAvailableModels(std::stop_token stop) const {
    validateEndpoint();
    HttpRequest request =
        makeRequest("GET", m_baseURL.appendingPathComponent("models"), kModelListTimeout);
    HttpResponse response = m_session->send(request, std::move(stop));
    if (!response.head.isSuccess()) {
        throw runnerError(response.head.status, "Failed to fetch Anthropic models: HTTP " +
                                                    std::to_string(response.head.status));
    }
    return RunnerSupport::modelIds(response.body);
}

} // namespace kestrova

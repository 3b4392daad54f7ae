/*
 * Talks to an OpenAI-style server over HTTP for chat, embeddings and the model list. Each request
 * takes the same path: validateEndpoint checks the address, makeRequest sets the timeout and the
 * bearer key, and the session carries it. For chat, produceChat runs as the producer of an
 * AnswerStream, with decodeChatEvent mapping event payloads to thinking, content, a finish reason
 * or an error. The address, mode and session are fixed at construction, while the model names, key
 * and state can change at any time and are therefore copied out under one mutex.
 */
#include "KestrovaEngine/inference/LocalhostRunner.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "KestrovaEngine/inference/AnswerStream.h"
#include "KestrovaEngine/inference/EndpointPolicy.h"
#include "KestrovaEngine/inference/RunnerSupport.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

using RunnerSupport::isListOfObjects;
using RunnerSupport::textMember;

constexpr const char* kDomain = "LocalhostRunner";
constexpr std::chrono::seconds kChatTimeout{60};
constexpr std::chrono::seconds kEmbeddingTimeout{60};
constexpr std::chrono::seconds kModelListTimeout{10};

// Codes raised through here are 1 for a bad scheme or host, 2 for Strict Local Mode, 4 for a
// failed embedding request and 5 for an unusable embedding answer; 3 is set in kChatEvents. Stream
// error events and the model list pass on the server's own number instead, such as 429.
EngineError runnerError(std::int64_t code, std::string description) {
    return EngineError(kDomain, code, std::move(description));
}

// Matches fragments anywhere in the lower-cased name, so "Qwen3:8b" and "team/DeepSeek-R1" both
// count. The result decides whether produceChat sends "reasoning_effort".
bool isReasoningModel(const std::string& model) {
    std::string lowered = unicode::lowercased(model);
    return lowered.find("qwen3") != std::string::npos ||
           lowered.find("deepseek") != std::string::npos ||
           lowered.find("qwq") != std::string::npos;
}

// An error event's code: an integer member, or a text that reads as one; 500 otherwise.
std::int64_t streamErrorCode(const json::Value& error) {
    auto code = error.find("code");
    if (code == error.end()) {
        return 500;
    }
    if (code->is_number_integer()) {
        return code->get<std::int64_t>();
    }
    if (code->is_string()) {
        const std::string& text = code->get_ref<const std::string&>();
        std::string_view digits = text;
        // std::from_chars accepts a minus sign but no plus, so a leading plus is dropped first:
        // "+429" gives 429.
        if (!digits.empty() && digits.front() == '+') {
            digits.remove_prefix(1);
        }
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole text must be used up. "429x" stops early, an empty text has no digits and a
        // number beyond 64 bits sets ec, so all three end as 500.
        if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) {
            return value;
        }
    }
    return 500;
}

// One payload of an OpenAI-style chat completion stream. Payloads that are not JSON objects,
// or carry no choice, say nothing; an error event throws its error.
RunnerSupport::ChatStreamEvent decodeChatEvent(const std::string& payload,
                                               const std::optional<std::string>& key) {
    RunnerSupport::ChatStreamEvent decoded;
    // The end marker is not valid JSON, so it has to be recognised before parsing; otherwise it
    // would be dropped like any unreadable payload and `last` would stay unset.
    if (payload == "[DONE]") {
        decoded.last = true;
        return decoded;
    }
    auto event = json::tryParse(payload);
    if (!event || !event->is_object()) {
        return decoded;
    }
    // The server's message may echo the key or be huge: it is quoted as an excerpt.
    if (auto error = event->find("error"); error != event->end()) {
        if (error->is_object()) {
            const std::string* message = textMember(*error, "message");
            throw runnerError(streamErrorCode(*error),
                              "Streaming error: " +
                                  (message ? RunnerSupport::errorExcerpt(*message, key)
                                           : "Unknown error in streaming response"));
        }
        // An "error" that is neither an object nor a text, such as null, is not a failure: the
        // payload is read on as a normal event.
        if (error->is_string()) {
            throw runnerError(500, "Streaming error: " + RunnerSupport::errorExcerpt(
                                                             error->get<std::string>(), key));
        }
    }
    auto choices = event->find("choices");
    if (choices == event->end() || !isListOfObjects(*choices) || choices->empty()) {
        return decoded;
    }
    // Only the first choice is read; the request built in produceChat does not ask for more than
    // one.
    const json::Value& choice = choices->front();
    // A missing or blank reason leaves finishReason unset, so an event in the middle of an answer
    // does not look like its end.
    if (const std::string* finish = textMember(choice, "finish_reason");
        finish && !unicode::isBlank(*finish)) {
        decoded.finishReason = streamFinishReasonFromProvider(*finish);
    }
    // Chat pieces sit in a "delta" object, and a plain "text" on the choice is used only when
    // there is no such object. One event may fill both thinking and content.
    auto delta = choice.find("delta");
    if (delta != choice.end() && delta->is_object()) {
        const std::string* reasoning = textMember(*delta, "reasoning");
        // Servers differ in the name of this member, so the second name is tried when the first
        // lookup finds nothing.
        if (!reasoning) {
            reasoning = textMember(*delta, "reasoning_content");
        }
        if (reasoning && !reasoning->empty()) {
            decoded.thinking = *reasoning;
        }
        if (const std::string* content = textMember(*delta, "content");
            content && !content->empty()) {
            decoded.content = *content;
        }
    } else if (const std::string* text = textMember(choice, "text"); text && !text->empty()) {
        decoded.content = *text;
    }
    return decoded;
}

// Reasoning may come in its own member or inside the content, between think tags.
constexpr AnswerStream::EventDialect kChatEvents{.domain = kDomain,
                                                 .errorPrefix = "Localhost server error: ",
                                                 .errorCode = 3,
                                                 .decode = decodeChatEvent,
                                                 .splitsThinkingTags = true};

// An empty list passes too, because all_of over no elements is true.
bool isListOfNumbers(const json::Value& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(),
                                           [](const json::Value& v) { return v.is_number(); });
}

// Expects a list that isListOfNumbers has accepted, since each entry is read as a double. The
// values are then narrowed to float.
std::vector<float> toFloats(const json::Value& list) {
    std::vector<float> out;
    out.reserve(list.size());
    for (const auto& v : list) {
        out.push_back(static_cast<float>(v.get<double>()));
    }
    return out;
}

} // namespace

// The ready state is built from m_baseURL and not from the parameter, which has been moved from by
// then; this relies on m_baseURL being declared before m_currentModelState. The Private tag lets
// make_shared use a public constructor while steering callers to create().
LocalhostRunner::LocalhostRunner(Private, WebAddress baseURL, bool isStrictLocalMode,
                                 std::string chatModel, std::string embeddingModel,
                                 std::optional<std::string> apiKey,
                                 std::shared_ptr<HttpSession> session)
    : m_baseURL(std::move(baseURL)), m_isStrictLocalMode(isStrictLocalMode),
      m_session(session ? std::move(session) : HttpSession::shared()),
      m_currentModelState(ModelState::ready(m_baseURL.absoluteString())),
      m_chatModel(std::move(chatModel)), m_embeddingModel(std::move(embeddingModel)),
      m_apiKey(std::move(apiKey)) {
}

std::shared_ptr<LocalhostRunner> LocalhostRunner::create(WebAddress baseURL, bool isStrictLocalMode,
                                                         std::string chatModel,
                                                         std::string embeddingModel,
                                                         std::optional<std::string> apiKey,
                                                         std::shared_ptr<HttpSession> session) {
    return std::make_shared<LocalhostRunner>(Private{}, std::move(baseURL), isStrictLocalMode,
                                             std::move(chatModel), std::move(embeddingModel),
                                             std::move(apiKey), std::move(session));
}

std::shared_ptr<LocalhostRunner>
LocalhostRunner::create(const std::string& baseURL, bool isStrictLocalMode, std::string chatModel,
                        std::string embeddingModel, std::optional<std::string> apiKey,
                        std::shared_ptr<HttpSession> session) {
    auto address = WebAddress::parse(baseURL);
    // The replacement must itself parse, because the optional is dereferenced below without
    // another test. Its scheme is what validateEndpoint later rejects with code 1.
    if (!address) {
        address = WebAddress::parse("invalid://malformed-endpoint");
    }
    return create(std::move(*address), isStrictLocalMode, std::move(chatModel),
                  std::move(embeddingModel), std::move(apiKey), std::move(session));
}

// The accessors for guarded members return copies, because a reference would be read after the
// lock is released. The mutex is not recursive, so none of them may be called while m_lock is
// held.
std::string LocalhostRunner::chatModel() const {
    std::lock_guard lock(m_lock);
    return m_chatModel;
}
void LocalhostRunner::setChatModel(std::string model) {
    std::lock_guard lock(m_lock);
    m_chatModel = std::move(model);
}
std::string LocalhostRunner::embeddingModel() const {
    std::lock_guard lock(m_lock);
    return m_embeddingModel;
}
void LocalhostRunner::setEmbeddingModel(std::string model) {
    std::lock_guard lock(m_lock);
    m_embeddingModel = std::move(model);
}
std::optional<std::string> LocalhostRunner::apiKey() const {
    std::lock_guard lock(m_lock);
    return m_apiKey;
}
void LocalhostRunner::setApiKey(std::optional<std::string> key) {
    std::lock_guard lock(m_lock);
    m_apiKey = std::move(key);
}
void LocalhostRunner::setModelState(ModelState state) {
    std::lock_guard lock(m_lock);
    m_currentModelState = std::move(state);
}
ModelState LocalhostRunner::currentModelState() const {
    std::lock_guard lock(m_lock);
    return m_currentModelState;
}
void LocalhostRunner::unloadModel() {
    std::lock_guard lock(m_lock);
    m_currentModelState = ModelState::uninitialized();
}
// Goes through the locking getter and gives a value even when the name is empty, never nullopt.
std::optional<std::string> LocalhostRunner::configuredEmbeddingModel() const {
    return embeddingModel();
}

// Checks scheme, host and loopback in that order, so the first broken rule decides the message,
// and the host is known to exist before the loopback test dereferences it. The methods that send
// requests call this first, so no request goes out for an address it refuses.
void LocalhostRunner::validateEndpoint() const {
    const auto& scheme = m_baseURL.scheme();
    std::string lowered = m_baseURL.lowercasedScheme();
    if (lowered != "http" && lowered != "https") {
        throw runnerError(1, "Invalid scheme '" + scheme.value_or("") +
                                 "': only http and https are supported.");
    }
    const auto& host = m_baseURL.host();
    if (!host || host->empty()) {
        throw runnerError(1, "Invalid host: baseURL has no host.");
    }
    if (m_isStrictLocalMode && !EndpointPolicy::isLoopbackHost(*host)) {
        throw runnerError(2, "Strict Local Mode blocks non-loopback endpoint '" + *host + "'.");
    }
}

HttpRequest LocalhostRunner::makeRequest(std::string method, const WebAddress& url,
                                         std::chrono::milliseconds timeout) const {
    HttpRequest request(std::move(method), url);
    request.timeout = timeout;
    // Without a usable key the header is left out altogether rather than sent with an empty token.
    if (auto key = RunnerSupport::usableKey(apiKey())) {
        request.setHeader("Authorization", "Bearer " + *key);
    }
    return request;
}

AsyncStream<InferenceStreamChunk>
LocalhostRunner::streamChatWithThinking(const std::vector<ChatMessage>& messages,
                                        const std::vector<DocumentChunk>& contextChunks,
                                        const InferenceParameters& parameters) {
    // The bound `this` is a bare pointer; the shared pointer passed first is what keeps the runner
    // alive for the producer. shared_from_this needs an existing shared owner, which create()
    // provides.
    return AnswerStream::start(shared_from_this(),
                               std::bind_front(&LocalhostRunner::produceChat, this), messages,
                               contextChunks, parameters);
}

void LocalhostRunner::produceChat(AsyncStream<InferenceStreamChunk>::Continuation& out,
                                  const std::vector<ChatMessage>& messages,
                                  const std::vector<DocumentChunk>& contextChunks,
                                  const InferenceParameters& parameters) const {
    // Runs inside the producer, so a refused address is reported as an error of the stream.
    validateEndpoint();
    HttpRequest request =
        makeRequest("POST", m_baseURL.appendingPathComponent("chat/completions"), kChatTimeout);
    request.setHeader("Content-Type", "application/json");

    json::Value list = json::Value::array();
    // The system entry always leads the list, even when there are no messages.
    list.push_back(
        {{"role", "system"}, {"content", RunnerSupport::systemText(parameters, contextChunks)}});
    for (const auto& message : messages) {
        // Blank assistant turns are left out, but blank user turns stay. User "Hi", assistant " ",
        // user "Go on" is sent as system, user, user.
        if (message.role == ChatMessage::Role::assistant && unicode::isBlank(message.content)) {
            continue;
        }
        list.push_back(
            {{"role", ChatMessage::rawValue(message.role)}, {"content", message.content}});
    }
    json::Value body = json::Value::object();
    body["model"] = chatModel();
    body["messages"] = std::move(list);
    body["stream"] = true;
    body["temperature"] = RunnerSupport::number(parameters.temperature, "temperature");
    body["max_tokens"] = parameters.maxTokens;
    body["top_p"] = RunnerSupport::number(parameters.topP, "top_p");
    // With no stop sequences the member is omitted, not sent as an empty list.
    if (!parameters.stopSequences.empty()) {
        body["stop"] = parameters.stopSequences;
    }
    // Models not matched by name get no such member, whatever enableThinking says. For matched
    // ones, thinking turned off is stated as "none", because leaving the member out would leave
    // the choice to the server.
    if (isReasoningModel(chatModel())) {
        body["reasoning_effort"] = parameters.enableThinking ? "medium" : "none";
    }
    request.body = json::dump(body);
    AnswerStream::pumpEvents(out, *m_session, request, RunnerSupport::usableKey(apiKey()),
                             kChatEvents);
}

AsyncStream<std::string>
LocalhostRunner::streamChat(const std::vector<ChatMessage>& messages,
                            const std::vector<DocumentChunk>& contextChunks,
                            const InferenceParameters& parameters) {
    // Uses the same request and decoding as the thinking stream and reduces its chunks to text, so
    // changes to produceChat apply to both.
    return AnswerStream::answerText(streamChatWithThinking(messages, contextChunks, parameters));
}

std::vector<float> LocalhostRunner::generateEmbedding(const std::string& text,
                                                      std::stop_token stop) {
    validateEndpoint();
    const std::string& path = m_baseURL.path();
    // A base path of "" or "/" leads to "/v1/embeddings"; a base already at "/v1" leads there too,
    // without repeating the version part.
    WebAddress url = (path.empty() || path == "/")
                         ? m_baseURL.appendingPathComponent("v1/embeddings")
                         : m_baseURL.appendingPathComponent("embeddings");
    HttpRequest request = makeRequest("POST", url, kEmbeddingTimeout);
    request.setHeader("Content-Type", "application/json");
    request.body = json::dump(json::Value{{"model", embeddingModel()}, {"input", text}});

    HttpResponse response = m_session->send(request, std::move(stop));
    // The status is tested before parsing because an error body need not be JSON; the caller gets
    // code 4 instead of a parse error.
    if (!response.head.isSuccess()) {
        throw runnerError(4,
                          "Embedding request failed: HTTP " + std::to_string(response.head.status));
    }
    json::Value body = json::parse(response.body);
    if (!body.is_object()) {
        throw runnerError(5, "Malformed embedding response: not JSON object");
    }
    // Three answer shapes are tried in turn: the "embedding" of the first "data" entry, the first
    // list in "embeddings", then a bare "embedding". A shape that does not fit falls through to
    // the next, and code 5 is thrown only when none fits. One text was sent, so the first vector
    // is the one to return.
    if (auto data = body.find("data");
        data != body.end() && isListOfObjects(*data) && !data->empty()) {
        if (auto vector = data->front().find("embedding");
            vector != data->front().end() && isListOfNumbers(*vector)) {
            return toFloats(*vector);
        }
    }
    // Every inner list has to be numeric although only the first is returned: [[0.1, 0.2], "x"] is
    // passed over.
    if (auto lists = body.find("embeddings");
        lists != body.end() && lists->is_array() && !lists->empty() &&
        std::all_of(lists->begin(), lists->end(), isListOfNumbers)) {
        return toFloats(lists->front());
    }
    if (auto vector = body.find("embedding"); vector != body.end() && isListOfNumbers(*vector)) {
        return toFloats(*vector);
    }
    throw runnerError(5, "Malformed embedding response: embedding not found");
}

std::vector<std::string> LocalhostRunner::fetchAvailableModels(std::stop_token stop) const {
    validateEndpoint();
    HttpRequest request =
        makeRequest("GET", m_baseURL.appendingPathComponent("models"), kModelListTimeout);
    HttpResponse response = m_session->send(request, std::move(stop));
    if (!response.head.isSuccess()) {
        throw runnerError(response.head.status,
                          "Failed to fetch models: HTTP " + std::to_string(response.head.status));
    }
    std::vector<std::string> names = RunnerSupport::modelIds(response.body);
    // The comparison is by bytes, so upper case sorts before lower case: "Zephyr" comes before
    // "llama3".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kestrova

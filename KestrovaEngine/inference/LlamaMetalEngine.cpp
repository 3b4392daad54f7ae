/*
 * Puts a local server's chat and embedding calls behind one engine object and tracks a model state
 * beside them. An answer cancels the idle timer, probes the server, relays the runner's chunks on
 * a producer thread and re-arms the timer at its end; an embedding re-arms it on leaving. The
 * state is bookkeeping on this side: a request sets it back to ready, while the idle timer, memory
 * pressure or an explicit unload clears it. Methods ending in "Step" and rearmIdleTimer() expect
 * m_lock to be held, whereas ensureReady() and rearmLocked() take it themselves and would deadlock
 * under it.
 */
#include "KestrovaEngine/inference/LlamaMetalEngine.h"

#include <chrono>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

#include "KestrovaEngine/inference/AnswerStream.h"
#include "KestrovaEngine/inference/EmbeddingMath.h"
#include "KestrovaEngine/inference/ExtractiveAnswer.h"
#include "KestrovaEngine/inference/LocalEmbedding.h"
#include "KestrovaEngine/inference/ModelCatalog.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Only a request of exactly 384 is adjusted by the model name; 256 or 1024 is kept as given. The
// "512" test comes first, so a name holding both "nomic" and "512" gives 512.
std::int64_t effectiveDimension(std::int64_t requested, const std::string& model) {
    if (requested < 0) {
        throw std::invalid_argument("An embedding dimension cannot be negative.");
    }
    if (requested != 384) {
        return requested;
    }
    std::string lower = unicode::lowercased(model);
    if (contains(lower, "512")) {
        return 512;
    }
    return contains(lower, "nomic") ? 768 : 384;
}

LocalModelInfo defaultModelInfo() {
    // The first suggested entry wins; the literal record below is used only when the catalogue
    // suggests nothing for this memory size.
    for (LocalModelInfo& info : ModelCatalog::availableModels(16.0)) {
        if (info.suitability == ModelSuitability::suggested) {
            return std::move(info);
        }
    }
    return {"qwen2.5-7b-instruct",
            "Qwen 2.5 7B Instruct",
            "7B",
            4'700'000'000,
            ModelCatalog::downloadBaseURL() + "qwen2.5-7b-instruct-q4_k_m.gguf",
            ModelSuitability::suggested};
}

// The idle period as a wait: the seconds in whole nanoseconds as an unsigned 64-bit count,
// clamped to what the steady clock can add to the present without overflowing (about a
// century), which no idle period of the application comes near.
std::chrono::nanoseconds idleWait(double seconds) {
    // The limit is about 3.15e18 ns, below the signed 64-bit maximum of about 9.22e18, which
    // leaves room to add the present time. The usual 300 s becomes 3e11 ns and passes unchanged.
    constexpr double limit = 100.0 * 365 * 24 * 3600 * 1e9;
    double nanoseconds = seconds * 1e9;
    // Written as a negation so that NaN is clamped too. A negative value would not be caught and
    // has no defined conversion to unsigned; rearmIdleTimer() returns before calling here unless
    // the period is positive.
    if (!(nanoseconds < limit)) {
        nanoseconds = limit;
    }
    return std::chrono::nanoseconds(
        static_cast<std::int64_t>(static_cast<std::uint64_t>(nanoseconds)));
}

// Calls `f` once when it goes out of scope.
template <typename F> struct AtExit {
    F f;
    ~AtExit() { f(); }
};
// Lets a lambda's type be deduced when a guard is declared without template arguments.
template <typename F> AtExit(F) -> AtExit<F>;

} // namespace

std::shared_ptr<LlamaMetalEngine> LlamaMetalEngine::create(Options options) {
    auto engine = std::make_shared<LlamaMetalEngine>(
        Private{}, std::move(options.baseURL), std::move(options.chatModel),
        std::move(options.embeddingModel), options.embeddingDimension,
        std::move(options.session), std::move(options.modelInfo), options.idleTimeout,
        options.fallbackToExtractive,
        options.naturalLanguage ? *options.naturalLanguage : platformNaturalLanguage(),
        std::move(options.clock));
    // The guardrail's handler and the timer hold the engine weakly, so they are set up once
    // the engine is owned.
    engine->startGuardrail(std::move(options.guardrail), options.autoStartGuardrail);
    // Taken only after startGuardrail(), which locks the same non-recursive mutex. It is needed
    // here because the guardrail is already running and may unload from another thread.
    std::lock_guard lock(engine->m_lock);
    engine->rearmIdleTimer();
    return engine;
}

// Members are initialised in the order of their declaration, and some read earlier ones: the
// dimension needs m_embeddingModel, the first state needs m_modelInfo, and the native root starts
// as a copy of m_baseURL. Reordering the fields in the class would make these read unconstructed
// members.
LlamaMetalEngine::LlamaMetalEngine(Private, WebAddress baseURL, std::string chatModel,
                                   std::string embeddingModel, std::int64_t embeddingDimension,
                                   std::shared_ptr<HttpSession> session,
                                   std::optional<LocalModelInfo> modelInfo, double idleTimeout,
                                   bool fallbackToExtractive,
                                   const NaturalLanguageServices& naturalLanguage,
                                   std::shared_ptr<TimerClock> clock)
    : m_baseURL(std::move(baseURL)), m_chatModel(std::move(chatModel)),
      m_embeddingModel(std::move(embeddingModel)),
      m_embeddingDimension(effectiveDimension(embeddingDimension, m_embeddingModel)),
      m_session(session ? std::move(session) : HttpSession::shared()),
      m_fallbackToExtractive(fallbackToExtractive),
      m_modelInfo(modelInfo ? std::move(*modelInfo) : defaultModelInfo()),
      m_idleTimeout(idleTimeout), m_naturalLanguage(naturalLanguage),
      m_clock(clock ? std::move(clock) : TimerClock::steady()),
      m_currentModelState(ModelState::ready(m_modelInfo.name)), m_nativeRoot(m_baseURL) {
    // Both roots are derived from one address. "host/v1/" loses its slash, then gives "host" as
    // native root and keeps the given address as compatible root; "host" stays native and gives
    // "host/v1" as compatible root. An address that fails to parse falls back to one built from
    // m_baseURL.
    std::string text = m_baseURL.absoluteString();
    if (text.ends_with("/")) {
        text.pop_back();
    }
    WebAddress compatibleRoot = m_baseURL;
    if (text.ends_with("/v1")) {
        m_nativeRoot = WebAddress::parse(text.substr(0, text.size() - 3)).value_or(m_baseURL);
    } else {
        compatibleRoot =
            WebAddress::parse(text + "/v1").value_or(m_baseURL.appendingPathComponent("v1"));
    }
    m_ollamaManager = std::make_unique<OllamaManager>(m_nativeRoot, m_session);
    // The engine only ever talks to its local server: Strict Local Mode is on whatever the
    // application's setting says.
    m_localhostRunner = LocalhostRunner::create(
        compatibleRoot, true, m_chatModel,
        contains(m_embeddingModel, "apple") ? "nomic-embed-text" : m_embeddingModel, std::nullopt,
        m_session);
}

// The guardrail is copied out under the lock and stopped without it, so m_lock is not held across
// a call into another object. The timer is cancelled before it is released.
LlamaMetalEngine::~LlamaMetalEngine() {
    std::shared_ptr<MemoryGuardrail> guardrail;
    {
        std::lock_guard lock(m_lock);
        guardrail = m_guardrail;
    }
    if (guardrail) {
        guardrail->stop();
    }
    std::lock_guard lock(m_lock);
    cancelStep();
    m_idleTimer.reset();
}

void LlamaMetalEngine::startGuardrail(std::shared_ptr<MemoryGuardrail> guardrail, bool autoStart) {
    // A guardrail passed in takes precedence; with none given and autoStart off, the engine runs
    // without a memory-pressure hook.
    if (!guardrail && autoStart) {
        guardrail = std::make_shared<MemoryGuardrail>(
            std::make_shared<SerialQueue>("com.kestrova.memoryguardrail"));
    }
    if (!guardrail) {
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_guardrail = guardrail;
    }
    std::weak_ptr<LlamaMetalEngine> weak = weak_from_this();
    guardrail->start([weak](MemoryPressureLevel level) {
        // Every level other than normal unloads; a return to normal does not restore the state,
        // which the next request does through ensureReady().
        if (level == MemoryPressureLevel::normal) {
            return;
        }
        // Only a short task of its own: no engine lock is ever taken on the guardrail's queue.
        std::thread([weak] {
            // The guard lives inside the scope of the strong pointer, so the mutex is released
            // before that pointer is. If this was the last owner, the destructor then runs here
            // and can lock m_lock itself.
            if (auto engine = weak.lock()) {
                std::lock_guard lock(engine->m_lock);
                engine->unloadStep();
            }
        }).detach();
    });
}

void LlamaMetalEngine::unloadStep() {
    cancelStep();
    m_currentModelState = ModelState::uninitialized();
}

void LlamaMetalEngine::cancelStep() {
    // Raising the generation matters as much as cancelling: a callback that has already fired and
    // is waiting for m_lock can no longer be cancelled, but it will find a different number and do
    // nothing.
    ++m_timerGeneration;
    if (m_idleTimer) {
        m_idleTimer->cancel();
    }
}

void LlamaMetalEngine::rearmIdleTimer() {
    if (m_idleTimer) {
        m_idleTimer->cancel();
    }
    // Zero, negative and NaN periods all stop here, so no timer is ever made for them.
    if (!(m_idleTimeout > 0)) {
        return;
    }
    // For example, create() arms with generation 1, an answer's cancelStep() raises it to 2, and
    // the re-arm after the answer captures 3. A late callback holding 1 then changes nothing.
    std::uint64_t generation = ++m_timerGeneration;
    if (!m_idleTimer) {
        m_idleTimer = m_clock->makeTimer();
    }
    // The timer holds the engine weakly and unloads only when no re-arm or cancel came between.
    m_idleTimer->arm(idleWait(m_idleTimeout), [weak = weak_from_this(), generation] {
        if (auto engine = weak.lock()) {
            // Released before the strong pointer, as in the guardrail task, because dropping the
            // last owner runs a destructor that locks this mutex.
            std::lock_guard engineLock(engine->m_lock);
            if (engine->m_timerGeneration == generation) {
                engine->unloadStep();
            }
        }
    });
}

void LlamaMetalEngine::rearmLocked() {
    std::lock_guard lock(m_lock);
    rearmIdleTimer();
}

void LlamaMetalEngine::ensureReady() {
    std::lock_guard lock(m_lock);
    // Any state but ready is replaced, a failed or downloading one included, without asking the
    // server. A ready state is left alone so that a name set by loadModel() survives.
    if (!m_currentModelState.isReady()) {
        m_currentModelState = ModelState::ready(m_modelInfo.name);
    }
}

std::string LlamaMetalEngine::unreachableMessage() const {
    // Names the address as configured, not the derived native root, so that users recognise their
    // own setting.
    return "Ollama is not running at " + m_baseURL.absoluteString() +
           ". Please start Ollama or install a model.";
}

ModelState LlamaMetalEngine::currentModelState() const {
    std::lock_guard lock(m_lock);
    return m_currentModelState;
}

void LlamaMetalEngine::unloadModel() {
    std::lock_guard lock(m_lock);
    unloadStep();
}

bool LlamaMetalEngine::isLoaded() const {
    return currentModelState().isReady();
}

void LlamaMetalEngine::setModelState(ModelState state) {
    // Leaves the idle timer as it is, so a deadline armed earlier can still turn the new state
    // into uninitialized.
    std::lock_guard lock(m_lock);
    m_currentModelState = std::move(state);
}

void LlamaMetalEngine::loadModel(std::optional<LocalModelInfo> info) {
    std::lock_guard lock(m_lock);
    m_currentModelState = ModelState::ready(info ? info->name : m_modelInfo.name);
    rearmIdleTimer();
}

void LlamaMetalEngine::cancelIdleTimer() {
    std::lock_guard lock(m_lock);
    cancelStep();
}

bool LlamaMetalEngine::isOllamaReachable(double timeout, std::stop_token stop) const {
    HttpRequest request("GET", m_nativeRoot.appendingPathComponent("api/version"));
    // Seconds become whole milliseconds, at least 1: a timeout of 2 gives 2000, and 0.0004 would
    // truncate to 0 but gives 1.
    request.timeout = std::chrono::milliseconds(
        std::max<std::int64_t>(1, static_cast<std::int64_t>(timeout * 1000)));
    try {
        HttpResponseStream response = m_session->open(request, stop);
        return response.head().isSuccess();
    } catch (const CancellationError&) {
        throw; // a stopped caller learns that it was stopped, not that the server is down
    } catch (...) {
        return false;
    }
}

std::vector<std::string> LlamaMetalEngine::availableLocalModels(std::stop_token stop) const {
    if (!isOllamaReachable(2, stop)) {
        throw LocalInferenceError::serviceUnreachable(m_baseURL.absoluteString(),
                                                      unreachableMessage());
    }
    // The runner is asked only when the native list is empty; an exception from the native list
    // goes to the caller instead of leading to the second source.
    auto installed = m_ollamaManager->listInstalledModels(stop);
    if (!installed.empty()) {
        return installed;
    }
    return m_localhostRunner->fetchAvailableModels(stop);
}

void LlamaMetalEngine::produceAnswer(AsyncStream<InferenceStreamChunk>::Continuation& out,
                                     const std::vector<ChatMessage>& messages,
                                     const std::vector<DocumentChunk>& contextChunks,
                                     const InferenceParameters& parameters) {
    // The answer's own stop token goes into the probe, so cancelling during it ends the stream
    // with CancellationError and does not start the extractive answer.
    if (!isOllamaReachable(1, out.stopToken())) {
        if (m_fallbackToExtractive) {
            extractive::streamExtractiveFallback(messages, contextChunks, parameters, out);
            return;
        }
        throw LocalInferenceError::serviceUnreachable(m_baseURL.absoluteString(),
                                                      unreachableMessage());
    }
    // Records whether the consumer already has a chunk, reasoning included. After that the
    // extractive answer is ruled out, since it would be appended to part of another answer.
    bool received = false;
    try {
        auto answer =
            m_localhostRunner->streamChatWithThinking(messages, contextChunks, parameters);
        while (auto chunk = answer.next(out.stopToken())) {
            // Checked again after the wait, so a chunk that arrives together with a cancellation
            // is not passed on.
            if (out.isCancelled()) {
                throw CancellationError();
            }
            out.yield(std::move(*chunk));
            received = true;
        }
    } catch (const CancellationError&) {
        throw; // a stopped answer is no reason for the extractive one
    } catch (...) {
        if (!received && m_fallbackToExtractive) {
            extractive::streamExtractiveFallback(messages, contextChunks, parameters, out);
            return;
        }
        // Reached when the fallback is off or part of the answer was already delivered. The
        // missing model is recognised by the failure's text, with case-sensitive matching; other
        // failures are rethrown with their original type.
        std::string description = describeException(std::current_exception());
        if (contains(description, "not found") || contains(description, "404")) {
            throw LocalInferenceError::modelNotFound(
                m_chatModel, "Model '" + m_chatModel +
                                 "' was not found in Ollama. Please run 'ollama pull " +
                                 m_chatModel + "'.");
        }
        throw;
    }
}

AsyncStream<InferenceStreamChunk>
LlamaMetalEngine::streamChatWithThinking(const std::vector<ChatMessage>& messages,
                                         const std::vector<DocumentChunk>& contextChunks,
                                         const InferenceParameters& parameters) {
    ensureReady();
    {
        // Drops the deadline armed earlier, which could otherwise fire while the answer is running
        // and mark the model as unloaded. The lock is released before the producer starts.
        std::lock_guard lock(m_lock);
        cancelStep();
    }
    // The producer holds the engine until it ends; the idle timer is re-armed after the end.
    return AnswerStream::start(shared_from_this(),
                               std::bind_front(&LlamaMetalEngine::produceAnswer, this), messages,
                               contextChunks, parameters, [this] { rearmLocked(); });
}

AsyncStream<std::string>
LlamaMetalEngine::streamChat(const std::vector<ChatMessage>& messages,
                             const std::vector<DocumentChunk>& contextChunks,
                             const InferenceParameters& parameters) {
    return AnswerStream::answerText(streamChatWithThinking(messages, contextChunks, parameters));
}

std::vector<float> LlamaMetalEngine::generateEmbedding(const std::string& text,
                                                       std::stop_token stop) {
    ensureReady();
    // Runs on every way out, exceptions and the blank-text return included, so the idle period
    // counts from the end of the embedding.
    AtExit rearm{[this] { rearmLocked(); }};
    std::string trimmed = unicode::trim(text);
    const std::int64_t n = m_embeddingDimension;
    // Tested before a path is chosen, so blank text costs no request yet still gives a vector of
    // the usual length.
    if (trimmed.empty()) {
        return std::vector<float>(static_cast<std::size_t>(n), 0.0f);
    }
    std::string model = unicode::lowercased(m_embeddingModel);
    // "nomic-embed-text" goes to the server, while the default "apple-nlembedding" holds neither
    // word and goes straight to the local path.
    if (contains(model, "nomic") || contains(model, "ollama")) {
        try {
            return embedding::normalizeVector(m_localhostRunner->generateEmbedding(trimmed, stop),
                                              n);
        } catch (const CancellationError&) {
            throw; // the local vector stands in for a failed server, not for a stop request
        } catch (...) {
            // With the fallback on, the failure is dropped and control continues to the local
            // embedding below, which gives the same number of entries.
            if (!m_fallbackToExtractive) {
                throw;
            }
        }
    }
    return embedding::localEmbedding(trimmed, n, m_naturalLanguage);
}

} // namespace kestrova

/*
 * Turns scripts into answer streams and hands out prepared embeddings, with all state in one
 * Shared object behind one mutex. A stream request is recorded and given its script by
 * takeScript() at the time of the call; play() then walks the steps in the stream's producer, and
 * the lambdas passed to it turn steps into that stream's element type. One condition variable
 * works in both directions: release() wakes streams that wait at a hold, and a stream reaching a
 * hold wakes waitUntilHeld(). generateEmbedding() uses no script and picks a failure, the text's
 * own vector or the common one.
 */
#include "tests/support/ScriptedInferenceService.h"

#include <deque>
#include <mutex>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova::test {
namespace {

constexpr std::size_t defaultEmbeddingDimensions = 384;

// Wraps the error in an exception_ptr so that a script can carry any exception type and throw it
// later on another thread. Copies of a script share the one exception object.
std::exception_ptr engineError(std::string domain, std::int64_t code, std::string description) {
    return std::make_exception_ptr(EngineError(std::move(domain), code, std::move(description)));
}

// Merges several lambdas into one callable. A lambda that names the exact parameter type wins over
// one taking `const auto&`, so the generic one gets just the alternatives that no other lambda
// names.
template <typename... F> struct Overloaded : F... { using F::operator()...; };
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

InferenceScript& InferenceScript::thinking(std::string text) {
    m_steps.emplace_back(Thinking{std::move(text)});
    return *this;
}

InferenceScript& InferenceScript::content(std::string text) {
    m_steps.emplace_back(Content{std::move(text)});
    return *this;
}

InferenceScript& InferenceScript::pause(std::chrono::milliseconds duration) {
    m_steps.emplace_back(Pause{duration});
    return *this;
}

InferenceScript& InferenceScript::hold() {
    m_steps.emplace_back(Hold{});
    return *this;
}

InferenceScript& InferenceScript::finish(StreamFinishReason reason) {
    m_steps.emplace_back(Finish{reason});
    return *this;
}

InferenceScript& InferenceScript::fail(std::string domain, std::int64_t code,
                                       std::string description) {
    return fail(engineError(std::move(domain), code, std::move(description)));
}

InferenceScript& InferenceScript::fail(std::exception_ptr error) {
    m_steps.emplace_back(Fail{std::move(error)});
    return *this;
}

struct ScriptedInferenceService::Shared {
    mutable std::mutex mutex;
    // The _any form is needed because its waits accept a stop_token, so cancelling a stream wakes
    // it without a notify. Holds, pauses and waitUntilHeld() all sleep on it, hence notify_all: a
    // single notify could reach a pause and leave a hold asleep.
    mutable std::condition_variable_any changed;

    std::deque<InferenceScript> queued;
    InferenceScript defaultScript;
    std::vector<Request> requests;
    int releases = 0; // given and not yet taken by a hold
    // Streams now inside waitForRelease(). One that has been let go still counts until its thread
    // wakes and takes the mutex.
    int held = 0;

    std::optional<std::string> embeddingModel;
    std::vector<float> embedding;
    std::map<std::string, std::vector<float>> embeddingsByText;
    std::map<int, std::exception_ptr> embeddingFailures; // by call number, from 1
    std::vector<std::string> embeddingTexts;

    ModelState modelState = ModelState::ready("scripted");
    int unloads = 0;

    // Plays `script` into `emit` (called with each Thinking, Content and Finish step). A stop
    // request ends the play at the next step or wait; the stream then ends as cancelled.
    template <typename Emit>
    void play(const InferenceScript& script, std::stop_token stop, Emit&& emit) {
        // The mutex is taken only within the pause and hold steps, so emit runs without it, and a
        // yield that blocks cannot keep the test from calling release() or requests().
        for (const InferenceScript::Step& step : script.steps()) {
            if (stop.stop_requested()) {
                return;
            }
            bool ended = std::visit(
                Overloaded{
                    [&](const InferenceScript::Pause& pause) {
                        std::unique_lock lock(mutex);
                        // Notifications meant for others wake this wait too. The predicate that
                        // stays false sends it back to sleep, so only the full duration or a stop
                        // request ends the pause.
                        changed.wait_for(lock, stop, pause.duration, [] { return false; });
                        return false;
                    },
                    [&](const InferenceScript::Hold&) { return !waitForRelease(stop); },
                    [&](const InferenceScript::Fail& fail) -> bool {
                        // The explicit bool return type is needed because std::visit wants the
                        // same type from every lambda, and a body that only throws would give
                        // void. The exception leaves play(), so no finish is emitted after it.
                        std::rethrow_exception(fail.error);
                    },
                    [&](const InferenceScript::Finish& finish) {
                        emit(finish);
                        return true;
                    },
                    [&](const auto& text) {
                        emit(text);
                        return false;
                    },
                },
                step);
            if (ended) {
                return;
            }
        }
        // Reached when no step ended the play: a script with just content("a") emits "a" and then
        // this finish, and an empty script emits this alone.
        emit(InferenceScript::Finish{StreamFinishReason::stop});
    }

    // False when the stream was stopped while it waited.
    bool waitForRelease(std::stop_token stop) {
        std::unique_lock lock(mutex);
        // The mutex stays locked from here until the wait begins, so whoever sees the new count
        // and calls release() cannot slip in before this stream is ready to be woken.
        ++held;
        changed.notify_all();
        // Looks at releases before sleeping, so a release given earlier passes at once. The result
        // is the predicate's last value: an available release counts even if a stop was requested
        // as well.
        const bool released = changed.wait(lock, stop, [&] { return releases > 0; });
        --held;
        if (released) {
            --releases;
        }
        changed.notify_all();
        return released;
    }
};

ScriptedInferenceService::ScriptedInferenceService(std::optional<std::string> embeddingModel)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->embeddingModel = std::move(embeddingModel);
    m_shared->embedding.assign(defaultEmbeddingDimensions, 0.0f);
    // Gives the vector length 1, so the cosine similarity of two default embeddings is 1 and not a
    // division of zero by zero.
    m_shared->embedding[0] = 1.0f;
}

ScriptedInferenceService::~ScriptedInferenceService() = default;

void ScriptedInferenceService::enqueue(InferenceScript script) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->queued.push_back(std::move(script));
}

void ScriptedInferenceService::setDefaultScript(InferenceScript script) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->defaultScript = std::move(script);
}

void ScriptedInferenceService::release(int count) {
    std::lock_guard lock(m_shared->mutex);
    // Adds to what is left over. With three streams held, release(2) wakes all three; two take one
    // each (2, 1, 0) and the third goes back to sleep.
    m_shared->releases += count;
    m_shared->changed.notify_all();
}

int ScriptedInferenceService::heldCount() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->held;
}

bool ScriptedInferenceService::waitUntilHeld(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_shared->mutex);
    // Returns the predicate's value, so a count reached right at the deadline still gives true.
    return m_shared->changed.wait_for(lock, timeout, [&] { return m_shared->held >= count; });
}

// Returns a copy made under the mutex; a reference would be read while another thread's request
// appends to the vector and moves its elements.
std::vector<ScriptedInferenceService::Request> ScriptedInferenceService::requests() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->requests;
}

std::size_t ScriptedInferenceService::requestCount() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->requests.size();
}

void ScriptedInferenceService::setEmbedding(std::vector<float> vector) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->embedding = std::move(vector);
}

void ScriptedInferenceService::setEmbedding(const std::string& text, std::vector<float> vector) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->embeddingsByText[text] = std::move(vector);
}

void ScriptedInferenceService::failEmbedding(int call, std::exception_ptr error) {
    std::lock_guard lock(m_shared->mutex);
    // A second failure for the same call number replaces the first. A number already passed has no
    // effect, since the count only grows.
    m_shared->embeddingFailures[call] = std::move(error);
}

void ScriptedInferenceService::failEmbedding(int call, std::string domain, std::int64_t code,
                                             std::string description) {
    failEmbedding(call, engineError(std::move(domain), code, std::move(description)));
}

std::vector<std::string> ScriptedInferenceService::embeddingRequests() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->embeddingTexts;
}

void ScriptedInferenceService::setModelState(ModelState state) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->modelState = std::move(state);
}

int ScriptedInferenceService::unloadCount() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->unloads;
}

// One lock covers both the record and the choice of script, so with concurrent callers the order
// of requests() still matches the order in which scripts were taken. The default script is copied
// because it may serve many requests; a queued one is moved out and used once.
InferenceScript ScriptedInferenceService::takeScript(Request request) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->requests.push_back(std::move(request));
    if (m_shared->queued.empty()) {
        return m_shared->defaultScript;
    }
    InferenceScript script = std::move(m_shared->queued.front());
    m_shared->queued.pop_front();
    return script;
}

AsyncStream<std::string>
ScriptedInferenceService::streamChat(const std::vector<ChatMessage>& messages,
                                     const std::vector<DocumentChunk>& contextChunks,
                                     const InferenceParameters& parameters) {
    InferenceScript script = takeScript({messages, contextChunks, parameters, false});
    // Captures the shared state and not `this`, so the producer never touches the service object.
    return AsyncStream<std::string>([shared = m_shared, script = std::move(script)](
                                        AsyncStream<std::string>::Continuation& out) {
        // The text stream carries the answer only: reasoning and the finish reason drop out.
        shared->play(script, out.stopToken(),
                     Overloaded{[&](const InferenceScript::Content& c) { out.yield(c.text); },
                                [](const auto&) {}});
    });
}

AsyncStream<InferenceStreamChunk>
ScriptedInferenceService::streamChatWithThinking(const std::vector<ChatMessage>& messages,
                                                 const std::vector<DocumentChunk>& contextChunks,
                                                 const InferenceParameters& parameters) {
    InferenceScript script = takeScript({messages, contextChunks, parameters, true});
    return AsyncStream<InferenceStreamChunk>(
        [shared = m_shared,
         script = std::move(script)](AsyncStream<InferenceStreamChunk>::Continuation& out) {
            // There is no catch-all lambda here, so a new kind of step that play() emits must be
            // given its own before this compiles, whereas streamChat() would drop it silently.
            shared->play(script, out.stopToken(),
                         Overloaded{
                             [&](const InferenceScript::Thinking& t) {
                                 out.yield(InferenceStreamChunk::thinking(t.text));
                             },
                             [&](const InferenceScript::Content& c) {
                                 out.yield(InferenceStreamChunk::content(c.text));
                             },
                             [&](const InferenceScript::Finish& f) {
                                 out.yield(InferenceStreamChunk::finished(f.reason));
                             },
                         });
        });
}

std::vector<float> ScriptedInferenceService::generateEmbedding(const std::string& text,
                                                               std::stop_token stop) {
    std::lock_guard lock(m_shared->mutex);
    // Recorded before anything can throw, so a cancelled call uses up a number too: after
    // failEmbedding(2, e) and a cancelled first call, the second call throws e. Cancellation comes
    // before a scripted failure, and that before any vector.
    m_shared->embeddingTexts.push_back(text);
    const int call = static_cast<int>(m_shared->embeddingTexts.size());
    if (stop.stop_requested()) {
        throw CancellationError();
    }
    if (auto failure = m_shared->embeddingFailures.find(call);
        failure != m_shared->embeddingFailures.end()) {
        std::rethrow_exception(failure->second);
    }
    if (auto own = m_shared->embeddingsByText.find(text); own != m_shared->embeddingsByText.end()) {
        return own->second;
    }
    return m_shared->embedding;
}

ModelState ScriptedInferenceService::currentModelState() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->modelState;
}

void ScriptedInferenceService::unloadModel() {
    std::lock_guard lock(m_shared->mutex);
    // Affects only what currentModelState() and unloadCount() report: streams and embeddings do
    // not look at the state and keep working.
    ++m_shared->unloads;
    m_shared->modelState = ModelState::uninitialized();
}

std::optional<std::string> ScriptedInferenceService::configuredEmbeddingModel() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->embeddingModel;
}

} // namespace kestrova::test

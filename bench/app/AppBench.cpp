// Measures the application state's two main-thread costs that a long chat makes visible:
//   transcript_load  a session of 5,000 stored messages read from the database and put into
//                    its transcript model (goal: under 200 ms), and the whole start of an
//                    AppState over that library;
//   stream_cost      the main thread's CPU time per answer piece while a scripted model streams
//                    100 pieces a second into the transcript model alone, then into a
//                    transcript shown by a Qt Quick list (goal: under 2 ms a piece).
// Usage: vantorel-app-bench [--messages N] [--pieces N] [--rounds N]
#include "KestrovaApp/shell/AppModules.h"
#include "KestrovaApp/state/AppEnvironment.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/SessionState.h"
#include "tests/support/ScriptedInferenceService.h"

#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/CredentialStoring.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time on a steady clock, which system clock changes do not move; time spent waiting counts
// too, unlike in threadCpuMs.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the calling thread alone: waiting in the event loop and work on other threads stay
// out. Both readings of a pair must come from the same thread. 2 s and 500,000,000 ns give 2500
// ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6;
}

// Sorts its own copy, so the caller's rounds keep their order. An even count yields the upper
// middle value: of four, the third smallest. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// No keyring is needed: the engine stays local.
class NoCredentials final : public kestrova::CredentialStoring {
public:
    void saveAPIKey(const std::string&, const std::string&) override {}
    std::optional<std::string> loadAPIKey(const std::string&) noexcept override { return std::nullopt; }
    void deleteAPIKey(const std::string&) override {}
};

// writeLibrary stores under this id and transcriptLoad reads by it; both must use the same one.
const std::string sessionId = "bench-session";

// A library with one session of `count` messages: questions and answers of a few hundred
// characters, every answer with reasoning.
void writeLibrary(const std::filesystem::path& file, int count) {
    kestrova::SQLiteDatabase database(file.string());
    kestrova::VectorStore store(database);
    store.saveChatSession(kestrova::ChatSession(sessionId, "Long chat", {}, "Ollama: qwen3:8b", true,
                                                "general", kestrova::Date{1}, kestrova::Date{2}));
    const std::string answer(420, 'a');
    const std::string question(140, 'q');
    // The lock is held until the function returns, and the single transaction spares each message
    // a commit of its own, which would make filling a large library slow.
    auto lock = database.lock();
    database.execute("BEGIN IMMEDIATE TRANSACTION;");
    for (int i = 0; i < count; ++i) {
        // Index 0 is a question and 1 its answer, so an odd count ends on an unanswered question.
        const bool isAnswer = i % 2 == 1;
        // The index leads the text, making every content distinct: message 7 is "7" and 420
        // letters. The dates rise by one with the index, so date order is writing order.
        store.saveChatMessage(kestrova::ChatMessage(
            "m" + std::to_string(i), sessionId,
            isAnswer ? kestrova::ChatMessage::Role::assistant : kestrova::ChatMessage::Role::user,
            std::to_string(i) + (isAnswer ? answer : question),
            isAnswer ? std::optional<std::string>(std::string(200, 't')) : std::nullopt, {},
            kestrova::Date{10.0 + i}));
    }
    database.execute("COMMIT TRANSACTION;");
}

vantorel::AppEnvironment environmentOver(const std::filesystem::path& folder,
                                         std::shared_ptr<kestrova::InferenceService> service) {
    vantorel::AppEnvironment environment;
    environment.userDefaults = std::make_shared<kestrova::UserDefaults>(folder / "defaults.json");
    environment.supportFolder = folder / "support";
    environment.inferenceService = service;
    environment.embeddingService = service;
    environment.credentialStore = std::make_shared<NoCredentials>();
    environment.endpoints.ollamaRoot = "http://127.0.0.1:9";
    environment.endpoints.lmStudioRoot = "http://127.0.0.1:9";
    // Measured without the local engine's launch check, which would look for and start a server.
    environment.startsLaunchCheck = false;
    return environment;
}

void transcriptLoad(const std::filesystem::path& folder, int count, int rounds) {
    // Must be the place where an AppState given this folder's support path opens its library;
    // otherwise the message count check below ends the run.
    const auto file = folder / "support" / "Vantorel" / "vantorel.sqlite";
    std::filesystem::create_directories(file.parent_path());
    writeLibrary(file, count);
    std::vector<double> fetch, fill, start;
    for (int round = 0; round < rounds; ++round) {
        {
            // A new connection each round, so nothing cached in an earlier one speeds up the
            // fetch. Opening it is not timed, and the scope closes it before the AppState starts
            // on the same file.
            kestrova::SQLiteDatabase database(file.string());
            kestrova::VectorStore store(database);
            auto began = Clock::now();
            auto messages = store.fetchChatMessages(sessionId);
            fetch.push_back(msSince(began));
            vantorel::MessageListModel model;
            began = Clock::now();
            // The messages are handed over here, so the list must not be read afterwards.
            model.appendAll(std::move(messages));
            fill.push_back(msSince(began));
        }
        // This span also covers building the environment and the scripted service, not just the
        // AppState constructor.
        const auto began = Clock::now();
        vantorel::AppState state(environmentOver(folder, std::make_shared<kestrova::test::ScriptedInferenceService>()));
        start.push_back(msSince(began));
        // A start that loaded nothing would look fast, so a wrong count ends the program instead
        // of printing a figure.
        if (state.messages(sessionId).size() != static_cast<std::size_t>(count)) {
            std::fprintf(stderr, "loaded %zu messages, expected %d\n", state.messages(sessionId).size(), count);
            std::exit(1);
        }
        state.shutdown();
    }
    // load_ms adds two medians and is not the median of each round's sum: fetches of 10, 20, 90
    // and fills of 9, 1, 2 give 20 + 2 = 22, while the sums 19, 21, 92 have the median 21.
    std::printf("{\"measure\":\"transcript_load\",\"messages\":%d,\"rounds\":%d,\"fetch_ms\":%.2f,"
                "\"model_fill_ms\":%.2f,\"load_ms\":%.2f,\"app_state_start_ms\":%.2f,\"goal_ms\":200}\n",
                count, rounds, median(fetch), median(fill), median(fetch) + median(fill), median(start));
}

// The name transcript comes from the context property streamCost sets. A message without reasoning
// shows an empty text in its place. The view jumps to the end when a row is added, not when the
// last row's text grows.
const char* transcriptQml = R"QML(
import QtQuick
Window {
    width: 800; height: 600; visible: true
    ListView {
        anchors.fill: parent
        model: transcript
        delegate: Column {
            width: ListView.view.width
            Text { width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText; text: model.thinkingContent || "" }
            Text { width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText; text: model.content }
        }
        onCountChanged: positionViewAtEnd()
    }
}
)QML";

void streamCost(const std::filesystem::path& folder, int pieces, bool withView) {
    auto service = std::make_shared<kestrova::test::ScriptedInferenceService>();
    kestrova::test::InferenceScript script;
    for (int i = 0; i < pieces; ++i) {
        // The 10 ms pause before each piece sets the pace: 500 pieces carry 5 seconds of pauses.
        script.pause(std::chrono::milliseconds(10)).content("word" + std::to_string(i) + " and more ");
    }
    service->enqueue(std::move(script));
    vantorel::AppState state(environmentOver(folder / "stream", service));
    state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
    const QString session = state.selectedSessionId();

    // Declared after the state, and the window after the engine: destruction runs backwards, so
    // the view goes first and the model it shows outlives it.
    QQmlEngine engine;
    std::unique_ptr<QObject> window;
    if (withView) {
    // Set before the component is created, because the list looks the name up then.
    engine.rootContext()->setContextProperty("transcript", state.sessionState(session)->messagesModel());
    QQmlComponent component(&engine);
    component.setData(transcriptQml, QUrl());
    window.reset(component.create());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    }

    QEventLoop loop;
    // Connected before the run is queued, so its end is not missed; this signal is what lets exec
    // return.
    QObject::connect(&state, &vantorel::AppState::chatRunEnded, &loop, &QEventLoop::quit);
    // Read after the window exists, so creating the view is not charged to the pieces.
    const double cpuBefore = threadCpuMs();
    const auto began = Clock::now();
    state.enqueueMessageRun("Tell me everything", session, false);
    loop.exec();
    const double cpu = threadCpuMs() - cpuBefore;
    const double wall = msSince(began);
    const auto answer = state.messages(session.toStdString()).back();
    // The rate is the one reached, not the one scripted: 500 pieces in 5,200 ms print 96.2. With
    // 400 ms of CPU time, each piece costs 0.800 ms.
    std::printf("{\"measure\":\"stream_cost\",\"view\":%s,\"pieces\":%d,\"pieces_per_second\":%.1f,"
                "\"main_thread_cpu_ms\":%.2f,\"main_thread_ms_per_piece\":%.3f,\"answer_chars\":%zu,"
                "\"goal_ms_per_piece\":2}\n",
                withView ? "true" : "false", pieces, pieces / (wall / 1000.0), cpu, cpu / pieces, answer.content.size());
    state.shutdown();
}

} // namespace

int main(int argc, char** argv) {
    int messages = 5000;
    int pieces = 500;
    int rounds = 5;
    // Arguments are read as name and value pairs. A last name without a value is ignored, and an
    // unknown name is skipped along with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--messages") {
            messages = value;
        } else if (name == "--pieces") {
            pieces = value;
        } else if (name == "--rounds") {
            // At least one round, since median needs a value; text that is no number reads as 0
            // and becomes 1.
            rounds = std::max(1, value);
        }
    }
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    // A platform the caller chose is kept. This and the folders below must be set before
    // QGuiApplication is constructed, which reads the environment.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(runtime);
    // The XDG rules ask for a runtime folder that only its owner can access.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    QGuiApplication app(argc, argv);
    vantorel::registerAppModules();
    // Each run has its own folder, so none sees another's library. The two stream runs differ only
    // in the window, so the gap between their costs is what the view adds.
    transcriptLoad(root / "load", messages, rounds);
    streamCost(root / "model", pieces, false);
    streamCost(root / "view", pieces, true);
    return 0;
}

// Measures the real application state and chat window over a large library file, as a user
// meets them (goals in brackets):
//   start            AppState built over the file, the window's first frame (3 s) and its first
//                    frame with its content, and the longest main-thread task until the start
//                    has settled (100 ms);
//   question         Return to the request reaching the model server, with every document of
//                    the library attached (1 s) and with five (300 ms); the main thread's CPU
//                    time in between and the longest task until the answer has ended;
//   switch_chat, switch_matter, scroll_library
//                    the longest main-thread task while changing chats, Matters, and while
//                    the library list is scrolled through.
// The library file is used in place: the program adds its own chats to it (one with every
// document of the Matter "general" attached, one with five, chats with long histories and a
// second Matter), replacing those of an earlier run. Make the file with vantorel-library-fill.
// With --trace-tasks, the start's gaps of 30 ms and more and the event deliveries of as long
// go to standard error, each with its time since the application was made.
// --settle-ms N gives the start N ms after the first frame before anything else (2,000 unless
// told): 0 asks the first question while the start's own reading may still be under way.
// Usage: vantorel-library-window-bench --db FILE [--questions N] [--settle-ms N] [--trace-tasks]
#include "KestrovaApp/shell/AppModules.h"
#include "bench/common/Arguments.h"
#include "bench/common/JsonLines.h"
#include "bench/library-window/EventLoopStalls.h"
#include "bench/library-window/TracedApplication.h"

#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/shell/SlicedIncubation.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using kestrova::bench::printLine;
using kestrova::bench::rounded;
using vantorel::bench::EventLoopStalls;

const std::string allSession = "bench-all";
const std::string fiveSession = "bench-five";
const std::string otherMatter = "bench-other";
const std::string otherSession = "bench-other-chat";
constexpr int historySessions = 20;
constexpr int historyMessages = 200;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double mainThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6;
}

// Runs the event loop for `ms`.
void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or `timeoutMs` has passed; false on timeout. It checks
// every millisecond from a timer, so waiting costs the main thread nothing it would measure.
template <typename Done> bool pumpUntil(Done done, int timeoutMs) {
    if (done()) {
        return true;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || elapsed.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return done();
}

kestrova::ChatSession benchSession(const std::string& id, const std::string& title,
                                   std::vector<std::string> documentIds,
                                   const std::string& matterId, double updatedAt) {
    return kestrova::ChatSession(id, title, std::move(documentIds), "ollama:qwen3:8b", true,
                                 matterId, kestrova::Date{updatedAt}, kestrova::Date{updatedAt});
}

// The program's chats, written afresh so every run starts from the same library: the chat with
// every document is the most recently updated, so it is the one the start selects.
std::size_t prepareLibrary(const std::filesystem::path& file) {
    kestrova::SQLiteDatabase database(file.string());
    kestrova::VectorStore store(database);
    std::vector<std::string> ids;
    for (const auto& document : store.fetchAllDocuments()) {
        if (document.matterId == "general") {
            ids.push_back(document.id);
        }
    }
    const double now = kestrova::Date::now().secondsSince1970;
    for (const std::string& id : {allSession, fiveSession, otherSession}) {
        store.deleteChatSession(id);
    }
    store.saveMatter(
        kestrova::Matter(otherMatter, "Second Matter", kestrova::Date{now}, kestrova::Date{now}));
    store.saveChatSession(benchSession(allSession, "Every document", ids, "general", now + 3));
    store.saveChatSession(benchSession(
        fiveSession, "Five documents",
        std::vector<std::string>(ids.begin(), ids.begin() + std::min<std::size_t>(5, ids.size())),
        "general", now + 2));
    store.saveChatSession(benchSession(otherSession, "Other Matter", {}, otherMatter, now + 1));
    for (int s = 0; s < historySessions; ++s) {
        const std::string id = "bench-history-" + std::to_string(s);
        if (store.fetchChatMessages(id).size() == historyMessages) {
            continue;
        }
        store.deleteChatSession(id);
        store.saveChatSession(
            benchSession(id, "History " + std::to_string(s), {}, "general", now - 1000 - s));
        auto lock = database.lock();
        database.execute("BEGIN IMMEDIATE TRANSACTION;");
        for (int m = 0; m < historyMessages; ++m) {
            const bool answer = m % 2 == 1;
            store.saveChatMessage(kestrova::ChatMessage(
                id + "-m" + std::to_string(m), id,
                answer ? kestrova::ChatMessage::Role::assistant : kestrova::ChatMessage::Role::user,
                std::to_string(m) + std::string(answer ? 600 : 120, 'x'), std::nullopt, {},
                kestrova::Date{now - 100000 + m}));
        }
        database.execute("COMMIT TRANSACTION;");
    }
    return ids.size();
}

// The model server: notes when each chat request arrives and answers in a few pieces.
struct ModelServer {
    kestrova::test::FakeOllamaServer server;
    std::atomic<std::int64_t> arrivedNs{0};

    ModelServer() {
        std::vector<std::string> events;
        for (const char* piece : {"The termination ", "clause is in ", "section 9 [1]."}) {
            nlohmann::json event = {{"choices", {{{"index", 0}, {"delta", {{"content", piece}}}}}}};
            events.push_back(kestrova::test::sseData(event));
        }
        events.push_back(kestrova::test::sseData(
            {{"choices",
              {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}}));
        events.push_back("data: [DONE]\n\n");
        server.http().on("POST", "/v1/chat/completions",
                         [this, events](const kestrova::test::RecordedRequest&) {
                             arrivedNs = Clock::now().time_since_epoch().count();
                             return kestrova::test::FakeResponse::chunks(events);
                         });
    }
    Clock::time_point arrival() const {
        return Clock::time_point(Clock::duration(arrivedNs.load()));
    }
};

QObject* flickableOf(QQuickItem* item) {
    if (!item) {
        return nullptr;
    }
    if (item->property("contentY").isValid()) {
        return item;
    }
    return item->property("contentItem").value<QObject*>();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int fail(const char* message) {
    std::fprintf(stderr, "vantorel-library-window-bench: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string databaseArgument;
    int questions = 3;
    bool traceTasks = false;
    int settleMs = 2000;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--trace-tasks") {
            traceTasks = true;
        } else if (i + 1 < argc && name == "--settle-ms") {
            settleMs = kestrova::bench::parseCount(argv[++i]).value_or(settleMs);
        } else if (i + 1 < argc && name == "--db") {
            databaseArgument = argv[++i];
        } else if (i + 1 < argc && name == "--questions") {
            questions = std::max(1, kestrova::bench::parseCount(argv[++i]).value_or(3));
        }
    }
    if (databaseArgument.empty() || !std::filesystem::exists(databaseArgument)) {
        return fail("usage: vantorel-library-window-bench --db FILE [--questions N] "
                    "[--settle-ms N] [--trace-tasks]");
    }
    const auto library = std::filesystem::absolute(databaseArgument);

    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    vantorel::bench::TracedApplication application(argc, argv);
    const auto applicationMade = Clock::now();
    if (traceTasks) {
        application.traceOver(EventLoopStalls::noteMs);
    }
    vantorel::registerAppModules();

    std::fprintf(stderr, "preparing the library's chats\n");
    const std::size_t documentCount = prepareLibrary(library);
    ModelServer model;

    vantorel::test::AppStateFixture fixture;
    // The library file in place of the application's own, through the same start-up path.
    std::filesystem::create_directories(fixture.databasePath().parent_path());
    std::filesystem::create_symlink(library, fixture.databasePath());
    fixture.environment().endpoints.ollamaRoot = model.server.baseURL();
    fixture.userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
    fixture.userDefaults()->setString("KestrovaAI.selectedEngineType", "Ollama");
    fixture.userDefaults()->setString("KestrovaAI.activeOllamaModelTag", "qwen3:8b");
    fixture.userDefaults()->setString("Vantorel.activeMatterId", "general");

    EventLoopStalls stalls;
    std::fprintf(stderr, "starting\n");
    const auto started = Clock::now();
    vantorel::AppState& state = fixture.build();
    const auto stateBuilt = Clock::now();
    vantorel::test::QmlHarness harness(state);
    // The application's engine makes its windows in slices.
    vantorel::SlicedIncubation::install(harness.engine());
    // As the application opens its first window: once its QML has loaded in the background.
    bool failed = false;
    QObject::connect(&harness.scene(), &vantorel::ChatWindowScene::windowFailed,
                     [&failed] { failed = true; });
    std::optional<Clock::time_point> windowShown;
    QObject::connect(&harness.scene(), &vantorel::ChatWindowScene::windowShown, [&windowShown] {
        if (!windowShown) {
            windowShown = Clock::now();
        }
    });
    harness.scene().openWindowWhenLoaded(QString::fromStdString(allSession));
    if (!pumpUntil([&] { return failed || harness.scene().windowCount() > 0; }, 120000) || failed) {
        return fail("the window did not open");
    }
    const auto windowMade = Clock::now();
    QQuickWindow* window = harness.scene().window(0);
    // Each frame's swap, noted where it happens (the render thread, with a threaded render
    // loop), and how many frames had been swapped when the window's content was last turned on:
    // the window may draw only its background first, its content in a later frame.
    std::mutex frameMutex;
    std::vector<Clock::time_point> swaps;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            std::lock_guard lock(frameMutex);
            swaps.push_back(Clock::now());
        },
        Qt::DirectConnection);
    QQuickItem* root = window->contentItem();
    std::size_t framesBeforeContent = 0;
    const auto noteContent = [&] {
        if (root->isVisible() && root->opacity() > 0) {
            std::lock_guard lock(frameMutex);
            framesBeforeContent = swaps.size();
        }
    };
    QObject::connect(root, &QQuickItem::visibleChanged, noteContent);
    QObject::connect(root, &QQuickItem::opacityChanged, noteContent);
    const auto swapped = [&](std::size_t frames) {
        std::lock_guard lock(frameMutex);
        return swaps.size() >= frames;
    };
    if (!pumpUntil([&] { return swapped(1); }, 120000)) {
        return fail("the window showed no frame");
    }
    if (!pumpUntil([&] { return swapped(framesBeforeContent + 1); }, 120000)) {
        return fail("the window showed no frame with its content");
    }
    Clock::time_point firstFrame, contentFrame;
    {
        std::lock_guard lock(frameMutex);
        firstFrame = swaps.front();
        contentFrame = swaps.at(framesBeforeContent);
    }
    pump(settleMs);
    if (traceTasks) {
        for (const EventLoopStalls::Gap& gap : stalls.notedGaps()) {
            std::fprintf(stderr, "start gap at %.1f ms: %.1f ms\n",
                         msBetween(applicationMade, gap.began), gap.ms);
        }
        for (const auto& task : application.deliveries()) {
            std::fprintf(stderr, "start task at %.1f ms: %.1f ms, event %d to %s\n", task.atMs,
                         task.ms, task.eventType, qPrintable(task.receiver));
        }
        application.traceOver(-1);
    }
    printLine(
        {{"measure", "start"},
         {"documents", documentCount},
         {"app_state_ms", rounded(msBetween(started, stateBuilt), 1)},
         {"window_made_ms", rounded(msBetween(stateBuilt, windowMade), 1)},
         {"window_shown_ms", rounded(msBetween(started, windowShown.value_or(firstFrame)), 1)},
         {"first_frame_ms", rounded(msBetween(started, firstFrame), 1)},
         {"content_frame_ms", rounded(msBetween(started, contentFrame), 1)},
         {"longest_stall_ms", rounded(stalls.longestMs(), 1)},
         {"goal_first_frame_ms", 3000},
         {"goal_stall_ms", 100}});

    vantorel::MainWindowController* controller = harness.scene().controller(0);
    auto ask = [&](const std::string& sessionId, std::size_t attached, int goalMs) {
        controller->switchToSession(QString::fromStdString(sessionId));
        pump(std::min(500, settleMs));
        std::vector<double> toRequest, cpu;
        double longest = 0;
        for (int q = 0; q < questions; ++q) {
            bool ended = false;
            const auto connection = QObject::connect(&state, &vantorel::AppState::chatRunEnded,
                                                     [&ended] { ended = true; });
            model.arrivedNs = 0;
            controller->setInputText("What does the termination clause say about notice?");
            stalls.reset();
            const double cpuBefore = mainThreadCpuMs();
            const auto submitted = Clock::now();
            controller->submitMessage();
            if (!pumpUntil([&] { return model.arrivedNs.load() != 0; }, 120000)) {
                std::fprintf(stderr, "no request reached the model server\n");
                std::exit(1);
            }
            cpu.push_back(mainThreadCpuMs() - cpuBefore);
            toRequest.push_back(msBetween(submitted, model.arrival()));
            pumpUntil([&] { return ended; }, 60000);
            pump(300);
            longest = std::max(longest, stalls.longestMs());
            QObject::disconnect(connection);
        }
        printLine(
            {{"measure", "question"},
             {"attached_documents", attached},
             {"questions", questions},
             {"return_to_request_ms_first", rounded(toRequest.front(), 1)},
             {"return_to_request_ms_median", rounded(median(toRequest), 1)},
             {"return_to_request_ms_max",
              rounded(*std::max_element(toRequest.begin(), toRequest.end()), 1)},
             {"main_thread_cpu_ms_median", rounded(median(cpu), 1)},
             {"main_thread_cpu_ms_max", rounded(*std::max_element(cpu.begin(), cpu.end()), 1)},
             {"longest_stall_ms", rounded(longest, 1)},
             {"goal_ms", goalMs},
             {"goal_stall_ms", 100}});
    };
    std::fprintf(stderr, "asking\n");
    ask(allSession, documentCount, 1000);
    ask(fiveSession, std::min<std::size_t>(5, documentCount), 300);

    // The longest task while each target is switched to in turn, the window settling after each.
    const auto switching = [&](const char* measure, const std::vector<std::string>& targets,
                               void (vantorel::MainWindowController::*switchTo)(const QString&)) {
        std::fprintf(stderr, "%s\n", measure);
        double longest = 0;
        for (const std::string& target : targets) {
            stalls.reset();
            (controller->*switchTo)(QString::fromStdString(target));
            pump(400);
            longest = std::max(longest, stalls.longestMs());
        }
        printLine({{"measure", measure},
                   {"longest_stall_ms", rounded(longest, 1)},
                   {"goal_stall_ms", 100}});
    };
    switching("switch_chat",
              {allSession, "bench-history-0", fiveSession, "bench-history-7", allSession},
              qOverload<const QString&>(&vantorel::MainWindowController::switchToSession));
    switching("switch_matter", {otherMatter, "general", otherMatter, "general"},
              &vantorel::MainWindowController::switchToMatter);

    std::fprintf(stderr, "scrolling the library\n");
    controller->switchToSession(QString::fromStdString(allSession));
    pump(400);
    QObject* list = flickableOf(vantorel::test::QmlHarness::item(window, "sidebarList"));
    if (!list) {
        return fail("no sidebar list to scroll");
    }
    const double range =
        list->property("contentHeight").toDouble() - list->property("height").toDouble();
    stalls.reset();
    constexpr int steps = 120;
    for (int step = 0; step <= 2 * steps; ++step) {
        const int position = step <= steps ? step : 2 * steps - step;
        list->setProperty("contentY", std::max(0.0, range) * position / steps);
        pump(16);
    }
    printLine({{"measure", "scroll_library"},
               {"content_height", rounded(list->property("contentHeight").toDouble(), 0)},
               {"longest_stall_ms", rounded(stalls.longestMs(), 1)},
               {"goal_stall_ms", 100}});

    harness.scene().closeAll();
    state.shutdown();
    return 0;
}

// Measures the chat window as a user meets it, with the application's own QML:
//   window_open    a window opened on a session of N stored messages, until it is exposed and
//                  its transcript holds every row (goal for the load: under 200 ms);
//   window_stream  the main thread's CPU time per answer piece while a scripted model streams
//                  100 pieces a second into that window (goal: under 2 ms a piece).
// Usage: vantorel-mainwindow-bench [--messages N] [--pieces N]
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/shell/AppModules.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/support/ScriptedInferenceService.h"

#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double mainThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6;
}

const std::string kSession = "window-bench-session";

// One session of `count` questions and answers, every answer with reasoning, written straight
// into the library's database file.
void writeSession(const std::filesystem::path& file, int count) {
    kestrova::SQLiteDatabase database(file.string());
    kestrova::VectorStore store(database);
    store.saveChatSession(kestrova::ChatSession(kSession, "Long chat", {}, "Ollama: qwen3:8b", true,
                                                "general", kestrova::Date{1}, kestrova::Date{2}));
    auto lock = database.lock();
    database.execute("BEGIN IMMEDIATE TRANSACTION;");
    for (int i = 0; i < count; ++i) {
        const bool answer = i % 2 == 1;
        store.saveChatMessage(kestrova::ChatMessage(
            "w" + std::to_string(i), kSession,
            answer ? kestrova::ChatMessage::Role::assistant : kestrova::ChatMessage::Role::user,
            std::to_string(i) + std::string(answer ? 420 : 140, 'x'),
            answer ? std::optional<std::string>(std::string(200, 't')) : std::nullopt, {},
            kestrova::Date{10.0 + i}));
    }
    database.execute("COMMIT TRANSACTION;");
}

} // namespace

int main(int argc, char** argv) {
    int messages = 5000;
    int pieces = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--messages") {
            messages = std::atoi(argv[i + 1]);
        } else if (name == "--pieces") {
            pieces = std::atoi(argv[i + 1]);
        }
    }
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    vantorel::registerAppModules();

    auto service = std::make_shared<kestrova::test::ScriptedInferenceService>();
    kestrova::test::InferenceScript script;
    for (int i = 0; i < pieces; ++i) {
        script.pause(std::chrono::milliseconds(10)).content("word" + std::to_string(i) + " and more ");
    }
    service->enqueue(std::move(script));

    vantorel::test::AppStateFixture fixture;
    fixture.environment().inferenceService = service;
    fixture.environment().embeddingService = service;
    fixture.userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
    fixture.build();
    fixture.destroy();
    writeSession(fixture.databasePath(), messages);
    vantorel::AppState& state = fixture.build();
    vantorel::test::QmlHarness harness(state);

    const auto opening = Clock::now();
    QQuickWindow* window = harness.scene().openWindow(QString::fromStdString(kSession));
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    QQuickItem* transcript = vantorel::test::QmlHarness::item(window, "transcript");
    while (transcript->property("count").toInt() < messages) {
        QCoreApplication::processEvents();
    }
    std::printf("{\"measure\":\"window_open\",\"messages\":%d,\"open_ms\":%.2f,\"goal_ms\":200}\n",
                messages, millisecondsSince(opening));

    QEventLoop loop;
    QObject::connect(&state, &vantorel::AppState::chatRunEnded, &loop, &QEventLoop::quit);
    const double cpuBefore = mainThreadCpuMilliseconds();
    const auto streaming = Clock::now();
    harness.scene().controller(0)->setInputText("Tell me everything");
    harness.scene().controller(0)->submitMessage();
    loop.exec();
    const double cpu = mainThreadCpuMilliseconds() - cpuBefore;
    const double wall = millisecondsSince(streaming);
    std::printf("{\"measure\":\"window_stream\",\"messages\":%d,\"pieces\":%d,"
                "\"pieces_per_second\":%.1f,\"main_thread_cpu_ms\":%.2f,"
                "\"main_thread_ms_per_piece\":%.3f,\"goal_ms_per_piece\":2}\n",
                messages, pieces, pieces / (wall / 1000.0), cpu, cpu / pieces);
    harness.scene().closeAll();
    state.shutdown();
    return 0;
}

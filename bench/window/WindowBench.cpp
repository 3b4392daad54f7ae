// Measures what the real chat window costs the whole process, under the platform it is given
// (QT_QPA_PLATFORM; offscreen when there is neither it nor a DISPLAY), with the application's
// own QML and engine:
//   idle      frames per second and CPU of a shown window nobody touches, its resident size
//             and the C heap in use and free but held;
//   import    a drop of the given files and folders on the window, until the import ends:
//             wall and process CPU seconds, frames per second, the longest event-loop stall,
//             memory before, at the peak and after the import, once the process is idle again;
//   stream    a question answered by a local fake Ollama server, piece by piece: frames per
//             transcript update (and the frames that came with an update, with only a busy
//             indicator's step, with only the caret's blink, or with none), CPU and the longest
//             stall;
//   windows   a second window opened, shown and closed again N times: memory after each.
// Prints one JSON line per phase. Compare the import with vantorel-ingest-bench --db over the
// same files (bench/window/measure-goals.sh does both).
// Usage: vantorel-window-bench [--idle-seconds N] [--answer-chars N] [--reasoning-chars N]
//                              [--piece-ms N] [--cycles N] [--screenshots DIR]
//                              [--library FILE] [--keep-library FILE] FILE|FOLDER...
// --screenshots saves the window after the import and after the answer, to look at.
// --keep-library copies the library file the run made to FILE once the state has shut down;
// --library starts over a copy of such a file, so that the idle phase gives the idle figure of
// a window over that library (what the memory after an import is compared with).
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/shell/AppModules.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SessionState.h"
#include "bench/common/AnswerProse.h"
#include "bench/common/Arguments.h"
#include "bench/common/JsonLines.h"
#include "bench/window/ProcessFigures.h"
#include "bench/window/StreamFrames.h"
#include "bench/window/WindowMeter.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using kestrova::bench::printLine;
using kestrova::bench::rounded;
using namespace vantorel::bench;

namespace {

struct Options {
    int idleSeconds = 5;
    int answerChars = 3950;
    int reasoningChars = 600;
    int pieceMs = 60;
    int cycles = 10;
    QString screenshots;
    // A library file to start over (its idle figure), and where to keep the one this run made.
    QString library;
    QString keepLibrary;
    QStringList items;
};

Options parse(int argc, char** argv) {
    static const char* usage =
        "usage: vantorel-window-bench [--idle-seconds N] [--answer-chars N] "
        "[--reasoning-chars N] [--piece-ms N] [--cycles N] [--screenshots DIR] [--library FILE] "
        "[--keep-library FILE] FILE|FOLDER...\n";
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        QString* text = name == "--screenshots"    ? &options.screenshots
                        : name == "--library"      ? &options.library
                        : name == "--keep-library" ? &options.keepLibrary
                                                   : nullptr;
        if (text && i + 1 < argc) {
            *text = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        int* count = name == "--idle-seconds"      ? &options.idleSeconds
                     : name == "--answer-chars"    ? &options.answerChars
                     : name == "--reasoning-chars" ? &options.reasoningChars
                     : name == "--piece-ms"        ? &options.pieceMs
                     : name == "--cycles"          ? &options.cycles
                                                   : nullptr;
        if (!count) {
            options.items.append(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
            continue;
        }
        const auto value = i + 1 < argc ? kestrova::bench::parseCount(argv[++i]) : std::nullopt;
        if (!value) {
            std::fprintf(stderr, "%s needs a whole number\n%s", name.c_str(), usage);
            std::exit(2);
        }
        *count = *value;
    }
    if (options.items.isEmpty()) {
        std::fprintf(stderr, "%s", usage);
        std::exit(2);
    }
    return options;
}

// Runs the event loop for that long.
void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the signal comes.
template <typename Sender, typename Signal> void waitFor(Sender* sender, Signal signal) {
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Span {
    QElapsedTimer wall;
    double cpuBefore = processCpuSeconds();
    Span() { wall.start(); }
    double seconds() const { return wall.nsecsElapsed() / 1.0e9; }
    double cpuSeconds() const { return processCpuSeconds() - cpuBefore; }
};

void saveScreenshot(QQuickWindow* window, const QString& folder, const char* name) {
    if (!folder.isEmpty()) {
        window->grabWindow().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
    }
}

// A library file with its write-ahead log, which holds what the open database has not yet
// written back into the file itself.
void copyLibrary(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(from, to, overwrite);
    std::filesystem::path fromLog = from;
    fromLog += "-wal";
    std::filesystem::path toLog = to;
    toLog += "-wal";
    std::filesystem::remove(toLog);
    if (std::filesystem::exists(fromLog)) {
        std::filesystem::copy_file(fromLog, toLog, overwrite);
    }
}

void printIdle(const char* phase, WindowMeter& meter, int seconds) {
    meter.restart();
    const Span span;
    spin(seconds * 1000);
    printLine({{"phase", phase},
               {"seconds", rounded(span.seconds(), 2)},
               {"framesPerSecond", rounded(meter.frames() / span.seconds(), 1)},
               {"cpuSeconds", rounded(span.cpuSeconds(), 2)},
               {"residentMiB", rounded(residentMiB(), 1)},
               {"heapInUseMiB", rounded(heapInUseMiB(), 1)},
               {"heapFreeHeldMiB", rounded(heapFreeHeldMiB(), 1)}});
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    vantorel::registerAppModules();

    kestrova::test::FakeOllamaServer ollama;
    ollama.setInstalledModels({"qwen2.5:7b"});
    ollama.setChatAnswer(
        kestrova::bench::answerContent(static_cast<std::size_t>(options.reasoningChars),
                                       static_cast<std::size_t>(options.answerChars)),
        std::chrono::milliseconds(options.pieceMs));
    vantorel::test::AppStateFixture fixture;
    fixture.environment().endpoints.ollamaRoot = ollama.baseURL();
    fixture.userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
    if (!options.library.isEmpty()) {
        std::filesystem::create_directories(fixture.databasePath().parent_path());
        copyLibrary(options.library.toStdString(), fixture.databasePath());
    }
    vantorel::AppState& state = fixture.build();
    vantorel::test::QmlHarness harness(state);

    QQuickWindow* window = harness.scene().openWindow(QString());
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    vantorel::MainWindowController* controller = harness.scene().controller(0);
    const QString session = controller->activeSessionIdText();
    WindowMeter meter(*window);
    // The first frames, fonts and caches of a new window are not the idle state.
    spin(2000);
    printIdle("idle", meter, options.idleSeconds);

    // The import, dropped on the window as a file manager does.
    QList<QUrl> urls;
    for (const QString& item : options.items) {
        urls.append(QUrl::fromLocalFile(item));
    }
    const double residentBefore = residentMiB();
    resetPeakResident();
    meter.restart();
    {
        const Span span;
        controller->handleDrop(urls, QString());
        waitFor(&state, &vantorel::AppState::importFinished);
        const double peak = peakResidentMiB();
        printLine({{"phase", "import"},
                   {"documents", state.documentList().size()},
                   {"seconds", rounded(span.seconds(), 2)},
                   {"cpuSeconds", rounded(span.cpuSeconds(), 2)},
                   {"framesPerSecond", rounded(meter.frames() / span.seconds(), 1)},
                   {"longestStallMs", rounded(meter.longestStallMs(), 1)},
                   {"residentBeforeMiB", rounded(residentBefore, 1)},
                   {"residentPeakMiB", rounded(peak, 1)}});
    }
    spin(3000);
    saveScreenshot(window, options.screenshots, "after-import");
    printIdle("idle after import", meter, options.idleSeconds);

    // A question answered piece by piece.
    QAbstractItemModel* transcript = state.sessionState(session)->messagesModel();
    meter.restart();
    {
        const StreamFrames frames(*window, *transcript);
        const Span span;
        controller->setInputText(QStringLiteral("What are the notice periods?"));
        controller->submitMessage();
        waitFor(&state, &vantorel::AppState::chatRunEnded);
        const int updates = frames.updates();
        printLine({{"phase", "stream"},
                   {"seconds", rounded(span.seconds(), 2)},
                   {"cpuSeconds", rounded(span.cpuSeconds(), 2)},
                   {"transcriptUpdates", updates},
                   {"frames", meter.frames()},
                   {"framesPerUpdate", rounded(updates ? double(meter.frames()) / updates : 0, 2)},
                   {"framesWithUpdate", frames.framesWithUpdate()},
                   {"framesWithStepOnly", frames.framesWithStepOnly()},
                   {"framesWithBlinkOnly", frames.framesWithBlinkOnly()},
                   {"framesWithOther", frames.framesWithOther()},
                   {"longestStallMs", rounded(meter.longestStallMs(), 1)}});
    }
    spin(1000);
    saveScreenshot(window, options.screenshots, "after-answer");

    // A second window, opened and closed again.
    const double residentBeforeWindows = residentMiB();
    nlohmann::ordered_json afterEach = nlohmann::ordered_json::array();
    for (int cycle = 0; cycle < options.cycles; ++cycle) {
        QQuickWindow* second = harness.scene().openWindow(QString());
        if (!second || !QTest::qWaitForWindowExposed(second)) {
            std::fprintf(stderr, "the second window did not open\n");
            return 1;
        }
        spin(300);
        second->close();
        while (harness.scene().windowCount() > 1) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        spin(300);
        afterEach.push_back(rounded(residentMiB(), 1));
    }
    printLine({{"phase", "windows"},
               {"cycles", options.cycles},
               {"residentBeforeMiB", rounded(residentBeforeWindows, 1)},
               {"residentAfterEachMiB", afterEach},
               {"growthMiB", rounded(residentMiB() - residentBeforeWindows, 1)}});

    harness.scene().closeAll();
    state.shutdown();
    if (!options.keepLibrary.isEmpty()) {
        copyLibrary(fixture.databasePath(), options.keepLibrary.toStdString());
    }
    return 0;
}

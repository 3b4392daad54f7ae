// The launch check of the local engine through a real AppState, against a fake Ollama server
// on the loopback interface and fake `ollama` executables: the banner, the engine and model
// tag it leaves, and the sheet it opens.
#include "KestrovaApp/state/SetupState.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/ChildProcess.h"
#include "KestrovaEngine/platform/UserDefaults.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

#include <chrono>
#include <fstream>
#include <future>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::test::FakeOllamaServer;
using kestrova::test::FakeResponse;
using kestrova::test::RecordedRequest;
namespace K = vantorel::SettingsKeys;

// Runs the launch check against scripted conditions: each test sets up a fake server, the
// environment and the stored defaults, and only then builds the AppState and calls
// bootstrapLocalOllama. The end of a check is seen through the reembeddingFinished signal, after
// which the state and the stored defaults are compared; the quit test instead expects that signal
// not to come. Three of the tests hold back a server reply with a promise, so that something else
// can happen while the check is waiting. The server is local to a test, so it is gone before
// cleanup destroys the application state.
class LaunchCheckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, so each row gets its own application
    // state.
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    // The first five columns are the conditions, the last five the expected outcome.
    void launchCheck_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("executable"); // none, starts (then answers), silent, broken
        QTest::addColumn<QString>("models");
        QTest::addColumn<QString>("storedEngine"); // "" = none stored
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<QString>("banner"); // a wildcard pattern; ADDR = the server's address
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("wizard");
        QTest::addColumn<bool>("onboarding");

        // The address is known only once the row's server exists, so ADDR is filled in by
        // launchCheck.
        const QString down = "Ollama is not running (ADDR). Please start Ollama or complete local setup.";
        // The same tag launchCheck stores before the check. A row that expects it expects the
        // stored tag to be left alone, so the literals must change together.
        const QString older = "qwen3:14b-q4_K_M";
        // The stored tag is not in the list, so the first installed model takes its place, even
        // though another qwen3 model is installed.
        QTest::newRow("up, chat models, tag not installed") << true << "none" << "llama3:8b,qwen3:8b-q4_K_M" << "Ollama" << false << "" << "Ollama" << "llama3:8b" << false << false;
        // An embedding model is no replacement for the tag. Unlike the row without any models,
        // this one opens no wizard.
        QTest::newRow("up, embedding models only") << true << "none" << "nomic-embed-text:latest" << "Ollama" << false << "Ollama only has embedding models installed (nomic-embed-text:latest). Pull a chat model (e.g. qwen3:8b) to start chatting." << "Ollama" << older << false << false;
        QTest::newRow("up, no models") << true << "none" << "" << "Ollama" << false << "Ollama is running, but no models are installed. Please pull a model to begin." << "Ollama" << older << true << false;
        QTest::newRow("up, chat models, no engine stored") << true << "none" << "llama3:8b" << "" << false << "" << "Ollama" << "llama3:8b" << false << false;
        // The stored engine is kept, yet the Ollama tag is still replaced by the installed model.
        QTest::newRow("up, chat models, LM Studio stored") << true << "none" << "llama3:8b" << "LM Studio" << false << "" << "LM Studio" << "llama3:8b" << false << false;
        QTest::newRow("down, no executable") << false << "none" << "" << "Ollama" << false << down << "Ollama" << older << true << false;
        QTest::newRow("down, executable starts") << false << "starts" << "qwen3:8b" << "Ollama" << false << "" << "Ollama" << "qwen3:8b" << false << false;
        QTest::newRow("down, executable never answers") << false << "silent" << "" << "Ollama" << false << down << "Ollama" << older << true << false;
        // The star stands for the reason of the failed start, which must not be empty.
        QTest::newRow("down, executable fails to start") << false << "broken" << "" << "Ollama" << false << "Ollama is not running (ADDR) (*). Please start Ollama or complete local setup." << "Ollama" << older << true << false;
        QTest::newRow("down, LM Studio stored") << false << "none" << "" << "LM Studio" << false << "" << "LM Studio" << older << false << false;
        // The same conditions as "down, no executable" except for the first launch: the onboarding
        // opens in place of the wizard, and there is no banner.
        QTest::newRow("down, first launch") << false << "none" << "" << "Ollama" << true << "" << "Ollama" << older << false << true;
    }
    void launchCheck() {
        QFETCH(bool, serverUp);
        QFETCH(QString, executable);
        QFETCH(QString, models);
        QFETCH(QString, storedEngine);
        QFETCH(bool, firstLaunch);
        QFETCH(QString, banner);
        QFETCH(QString, engine);
        QFETCH(QString, tag);
        QFETCH(bool, wizard);
        QFETCH(bool, onboarding);

        FakeOllamaServer peer;
        std::vector<std::string> installed;
        // Skipping empty parts makes "" an empty list rather than a list with one unnamed model.
        for (const auto& model : models.split(',', Qt::SkipEmptyParts)) {
            installed.push_back(model.toStdString());
        }
        peer.setInstalledModels(installed);
        const auto folder = m_app->fixture().folder();
        const auto record = folder / "started.txt";
        const auto binary = folder / "bin" / "ollama";
        // Both cases use the same executable, which leaves the record file when it runs. They
        // differ only in whether the version handler below answers afterwards.
        if (executable == "starts" || executable == "silent") {
            kestrova::test::writeFakeOllamaExecutable(binary, record);
        } else if (executable == "broken") {
            std::filesystem::create_directories(binary.parent_path());
            // The literal is in two pieces because a hex escape takes every hex digit that
            // follows, and the E would become part of it.
            std::ofstream(binary) << "\x7f" "ELF garbage";
            // The file is made executable, so that the start fails on its content and not on a
            // missing permission.
            std::filesystem::permissions(binary, std::filesystem::perms::owner_all);
        }
        const bool answersOnceStarted = executable == "starts";
        // Captures by value, since the server is declared before these locals and outlives them.
        // In the "starts" row it answers 503 until the record file exists and 200 from then on; in
        // the "silent" row it stays at 503.
        peer.http().on("GET", "/api/version", [=](const RecordedRequest&) {
            const bool up = serverUp || (answersOnceStarted && std::filesystem::exists(record));
            return up ? FakeResponse::json(200, {{"version", "0.9.0"}}) : FakeResponse::text(503, "down");
        });

        auto& environment = m_app->fixture().environment();
        environment.endpoints.ollamaRoot = peer.baseURL();
        // In the rows with "none" nothing was written at this path, so the only candidate does not
        // exist.
        environment.ollamaLocations->systemCandidates = {binary};
        // Short only where the server never answers; a started one ends the wait as it answers.
        environment.serverReadyTimeout = executable == "silent" ? std::chrono::milliseconds(300)
                                                                : std::chrono::milliseconds(30000);
        auto defaults = m_app->fixture().userDefaults();
        // An empty name leaves the key unset, which is not the same as storing an empty string.
        if (!storedEngine.isEmpty()) {
            defaults->setString(K::selectedEngineType, storedEngine.toStdString());
        }
        defaults->setString(K::activeOllamaModelTag, "qwen3:14b-q4_K_M");
        defaults->setBool(K::hasCompletedWelcomeOnboarding, !firstLaunch);
        // Starts as false so that the comparison at the end shows whether opening a sheet has set
        // it.
        defaults->setBool(K::hasCompletedOnboardingPrompt, false);

        AppState& state = m_app->build(false);
        // The spy has to exist before the check begins, or an early signal would be missed.
        QSignalSpy finished(&state, &AppState::reembeddingFinished);
        state.bootstrapLocalOllama();
        QVERIFY(finished.wait(30000));
        // The stored defaults are read below, so writes still under way must land first.
        state.waitForPendingWrites();

        const QString expected = QString(banner).replace("ADDR", QString::fromStdString(peer.baseURL()));
        QStringList parts;
        // The text around each star is escaped, as it holds parentheses and dots, and the pieces
        // are joined with ".+". An empty banner gives one empty piece, and the anchored pattern
        // then matches only an empty message.
        for (const auto& part : expected.split('*')) {
            parts << QRegularExpression::escape(part);
        }
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(parts.join(".+")));
        QVERIFY2(pattern.match(state.errorMessage()).hasMatch(), qPrintable(state.errorMessage()));
        QCOMPARE(state.selectedEngineTypeText(), engine);
        QCOMPARE(state.activeOllamaModelTag(), tag);
        QCOMPARE(state.isShowingSetupWizard(), wizard);
        QCOMPARE(state.isShowingOnboarding(), onboarding);
        QCOMPARE(state.installedOllamaModels(), serverUp || answersOnceStarted ? models.split(',', Qt::SkipEmptyParts) : QStringList());
        QCOMPARE(std::filesystem::exists(record), executable == "starts" || executable == "silent");
        // The prompt counts as done exactly when one of the two sheets was opened.
        QCOMPARE(defaults->boolValue(K::hasCompletedOnboardingPrompt).value_or(false), wizard || onboarding);
        // The engine is expected in the defaults only when the tag was replaced: with none stored
        // and llama3:8b picked, "Ollama" is written. With the tag unchanged the stored value must
        // be as before. The LM Studio rows are left out of this comparison.
        if (engine != "LM Studio") {
            QCOMPARE(QString::fromStdString(defaults->stringValue(K::selectedEngineType).value_or("")),
                     tag == "qwen3:14b-q4_K_M" ? storedEngine : engine);
        }
    }

    // The check's model list is older than a setup run begun while it waited: it leaves the
    // tag to the run (here one cancelled at once, so the earlier tag stays).
    void setupRunBegunDuringTheCheckKeepsTheTag() {
        FakeOllamaServer peer;
        // The model list is held back until the setup run has begun.
        std::promise<void> release;
        // A shared future can be copied into the handler and waited on by several requests. If the
        // test returns early, the destroyed promise also ends the wait, before the server itself
        // is destroyed.
        std::shared_future<void> released = release.get_future().share();
        peer.http().on("GET", "/api/tags", [released](const RecordedRequest&) {
            released.wait_for(std::chrono::seconds(20));
            // The additional braces make "models" an array holding one object.
            return FakeResponse::json(200, {{"models", {{{"name", "llama3:8b"}, {"model", "llama3:8b"}}}}});
        });
        auto& environment = m_app->fixture().environment();
        environment.endpoints.ollamaRoot = peer.baseURL();
        auto defaults = m_app->fixture().userDefaults();
        defaults->setString(K::selectedEngineType, "Ollama");
        defaults->setString(K::activeOllamaModelTag, "qwen3:14b-q4_K_M");
        defaults->setBool(K::hasCompletedWelcomeOnboarding, true);
        defaults->setBool(K::hasCompletedOnboardingPrompt, true);

        AppState& state = m_app->build(false);
        QSignalSpy finished(&state, &AppState::reembeddingFinished);
        state.bootstrapLocalOllama();
        state.beginOllamaSetup("qwen3:8b", "q4_K_M");
        // The run must be under way before it is cancelled, and the list is released only after
        // that, so the check resumes with the run already over.
        QTRY_VERIFY(state.setup().isSettingUpOllama());
        state.cancelOllamaSetup();
        release.set_value();
        QVERIFY(finished.wait(30000));

        // The list itself is still taken over. Without the setup run the same stored tag would
        // give way to llama3:8b, as in the first row of launchCheck.
        QCOMPARE(state.installedOllamaModels(), QStringList{"llama3:8b"});
        QCOMPARE(state.activeOllamaModelTag(), QString("qwen3:14b-q4_K_M"));
    }

    // The setup wizard opened while the check waits on a first launch: the onboarding does not
    // open over it, and waits for a later launch.
    void aSheetOpenedDuringTheCheckStaysAlone() {
        FakeOllamaServer peer;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        peer.http().on("GET", "/api/tags", [released](const RecordedRequest&) {
            released.wait_for(std::chrono::seconds(20));
            // Spelled out as an array because empty braces would not give an empty list.
            return FakeResponse::json(200, {{"models", nlohmann::json::array()}});
        });
        m_app->fixture().environment().endpoints.ollamaRoot = peer.baseURL();
        auto defaults = m_app->fixture().userDefaults();
        // The welcome key is left unset, which makes this a first launch; the last comparison
        // relies on it still being unset.
        defaults->setString(K::selectedEngineType, "Ollama");

        AppState& state = m_app->build(false);
        QSignalSpy finished(&state, &AppState::reembeddingFinished);
        state.bootstrapLocalOllama();
        // Opened before the reply is released, so the check finds the wizard already showing when
        // it ends.
        state.setIsShowingSetupWizard(true);
        release.set_value();
        QVERIFY(finished.wait(30000));
        state.waitForPendingWrites();

        QVERIFY(state.isShowingSetupWizard());
        QVERIFY(!state.isShowingOnboarding());
        QCOMPARE(defaults->boolValue(K::hasCompletedWelcomeOnboarding), std::nullopt);
    }

    // Quitting while the check waits for the server: no abort, no result applied, and a server
    // the check started is stopped with the application.
    void quitWhileTheCheckWaits_data() {
        // The path of the request left unanswered at the moment of quitting.
        QTest::addColumn<QString>("heldPath");
        QTest::addColumn<bool>("startsServer");
        QTest::newRow("probe of a running server") << "/api/version" << false;
        QTest::newRow("readiness of the started server") << "/api/version" << true;
        QTest::newRow("model list of the started server") << "/api/tags" << true;
    }
    void quitWhileTheCheckWaits() {
        QFETCH(QString, heldPath);
        QFETCH(bool, startsServer);

        FakeOllamaServer peer;
        peer.setInstalledModels({"llama3:8b"});
        const auto folder = m_app->fixture().folder();
        const auto record = folder / "started.txt";
        const auto binary = folder / "bin" / "ollama";
        if (startsServer) {
            kestrova::test::writeFakeOllamaExecutable(binary, record);
        }
        // The held request answers only once the test lets it go (after the quit).
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // Set by a handler just before it blocks, so the test can tell that the check is now
        // waiting on the held request. Handler and test share it, hence the atomic.
        auto asked = std::make_shared<std::atomic<bool>>(false);
        const bool holdVersion = heldPath == "/api/version";
        // True only for the "/api/tags" row. There the version request must succeed once the
        // server has started, or the check would not get as far as the model list.
        const bool holdAfterStart = startsServer && !holdVersion;
        peer.http().on("GET", "/api/version", [=](const RecordedRequest&) {
            if (holdAfterStart) {
                // Down until the executable has started, then up.
                return std::filesystem::exists(record) ? FakeResponse::json(200, {{"version", "0.9.0"}})
                                                       : FakeResponse::text(503, "down");
            }
            // The first probe has to fail at once, or the check would have no reason to start the
            // executable. Only requests made after the start are held.
            if (startsServer && !std::filesystem::exists(record)) {
                return FakeResponse::text(503, "down");
            }
            *asked = true;
            released.wait_for(std::chrono::seconds(20));
            return FakeResponse::text(503, "down");
        });
        if (holdAfterStart) {
            peer.http().on("GET", "/api/tags", [=](const RecordedRequest&) {
                *asked = true;
                released.wait_for(std::chrono::seconds(20));
                return FakeResponse::json(200, {{"models", nlohmann::json::array()}});
            });
        }

        auto& environment = m_app->fixture().environment();
        environment.endpoints.ollamaRoot = peer.baseURL();
        environment.ollamaLocations->systemCandidates = {binary};
        // Longer than the 20 seconds a reply can be held, so the check does not give up by itself
        // before the quit.
        environment.serverReadyTimeout = std::chrono::milliseconds(30000);
        auto defaults = m_app->fixture().userDefaults();
        defaults->setString(K::selectedEngineType, "Ollama");
        defaults->setBool(K::hasCompletedWelcomeOnboarding, true);
        // Not yet prompted, so a result that was applied after all could open the wizard, as the
        // "down" rows of launchCheck do.
        defaults->setBool(K::hasCompletedOnboardingPrompt, false);

        AppState& state = m_app->build(false);
        QSignalSpy finished(&state, &AppState::reembeddingFinished);
        state.bootstrapLocalOllama();
        QTRY_VERIFY_WITH_TIMEOUT(asked->load(), 30000);
        // Taken before the shutdown, because the manager's own list is expected to be empty
        // afterwards and each process still has to be asked whether it runs.
        const auto started = state.ollamaManager().managedProcesses();
        QCOMPARE(started.size(), std::size_t(startsServer ? 1 : 0));

        // The reply is released only after the shutdown, so whatever it leads to arrives at a
        // state that has already quit.
        state.shutdown();
        release.set_value();

        for (const auto& process : started) {
            QVERIFY(!process->isRunning());
        }
        QVERIFY(state.ollamaManager().managedProcesses().empty());
        // The dropped result opens no sheet and sets no banner, now or later.
        QCoreApplication::processEvents();
        // The other tests wait for this signal; here its absence shows that the check did not
        // finish.
        QCOMPARE(finished.count(), 0);
        QVERIFY(!state.isShowingSetupWizard());
        QCOMPARE(state.errorMessage(), QString());
    }
};

// The test class is declared in a source file, so the moc output has to be included here, after
// the class.
VANTOREL_APP_TEST(LaunchCheckTest)
#include "LaunchCheckTest.moc"

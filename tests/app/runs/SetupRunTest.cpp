// The local engine setup run through a real AppState, against a fake Ollama server, fake
// `ollama` executables and an HTTPS fake release host: the final setup state of each way a run
// can go, failures of the pull, cancellation in the readiness wait and in the pull, and a run
// begun while another waits.
#include "KestrovaApp/state/SetupState.h"
#include "tests/app/setup/SetupPeers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/UserDefaults.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
namespace K = vantorel::SettingsKeys;
using Executable = SetupPeers::Executable;

namespace {

// An unknown id ends the test program at once, so a mistyped model cannot pass for a failed setup.
const kestrova::OllamaModelOption& offered(const std::string& id) {
    for (const auto& model : kestrova::OllamaManager::standardModels()) {
        if (model.id == id) {
            return model;
        }
    }
    qFatal("no offered model %s", id.c_str());
}

const kestrova::OllamaModelOption& qwen8b() { return offered("qwen3:8b"); }
// The tag a run with qwen8b() and q4_K_M works with: the model's id, a hyphen and the precision.
// The fake server must list exactly this text for the model to count as installed.
const std::string kTag = "qwen3:8b-q4_K_M";

// A text that matches `pattern`, where "*" stands for any text.
bool matchesWildcard(const QString& text, const QString& pattern) {
    // The pieces between the stars are escaped, so dots and brackets in a message stand for
    // themselves: "a.b*c" becomes "a\.b.*c".
    QStringList parts;
    for (const auto& part : pattern.split('*')) {
        parts << QRegularExpression::escape(part);
    }
    // Anchored at both ends, so the whole text must match, and an empty pattern accepts only an
    // empty text. That lets rows without an error use "".
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(".*")))
        .match(text)
        .hasMatch();
}

// Whether the run's task ended in time (the event loop turns meanwhile).
bool waitUntilFinished(const QFuture<void>& run, int milliseconds = 30000) {
    // The watcher reports the end through the event loop, so an end that falls between the
    // isFinished() test and the wait is still delivered. The spy is connected before the future is
    // set for the same reason. A cancelled run counts as finished once its task has ended.
    QFutureWatcher<void> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(run);
    return run.isFinished() || finished.wait(milliseconds);
}

} // namespace

// Each test first arranges the peers and the stored settings, then calls build(), starts a run and
// waits for its future or a status. Checks read the setup state for what the user sees and the
// peers for what really happened: what was downloaded, pulled or started. The status texts also
// serve as markers of how far a run has come.
class SetupRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;
    std::unique_ptr<SetupPeers> m_peers;

    // Starts from another engine and another tag, so that a successful run visibly changes both
    // and any other ending can be shown to leave them alone. The settings are stored before the
    // state is built, which starts out from them.
    AppState& build() {
        auto defaults = m_app->fixture().userDefaults();
        defaults->setString(K::selectedEngineType, "LM Studio");
        defaults->setString(K::activeOllamaModelTag, "llama3:8b");
        return m_app->build(false);
    }

private Q_SLOTS:
    // The app comes first because the peers are set up in its fixture.
    void init() {
        m_app = std::make_unique<ScriptedAppState>();
        m_peers = std::make_unique<SetupPeers>(m_app->fixture());
    }
    // The app goes before the peers, so whatever it still has under way ends while the servers are
    // there.
    void cleanup() {
        m_app.reset();
        m_peers.reset();
    }

    // Rows are grouped by what the run finds: a server that answers, an executable to start, or
    // neither. The allowance is spent by success alone: a run that pulls a model which is then not
    // listed still has it afterwards. The expected status is the last one shown, so a refused step
    // leaves the status of the step before it.
    void outcome_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<int>("executable");
        QTest::addColumn<QString>("strict"); // "on", "on + allowance", "off"
        QTest::addColumn<QString>("model");  // "installed", "after pull", "never"
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("error"); // wildcard pattern; ADDR, LOG, TAG replaced
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("allowanceAfter");
        QTest::addColumn<QString>("downloads"); // what the run fetched: "", "engine", "model", "both"

        // Passed as int, a type QTest can hold in a column without a metatype declaration for the
        // enum.
        const int missing = int(Executable::missing), starts = int(Executable::starts),
                  silent = int(Executable::silent);
        const QString check = "Checking Ollama server...";
        const QString starting = "Starting background Ollama service...";
        const QString blocksEngine = "Strict Local Mode blocks external downloads (Ollama binary via downloadAndInstallBinary and models from the Ollama model registry). Disable Strict Local Mode or click \"Temporarily Allow Setup Downloads\" to install.";
        const QString blocksPull = "Strict Local Mode blocks pulling 'TAG' from the Ollama model registry. Disable Strict Local Mode or click \"Temporarily Allow Setup Downloads\" to download this model.";
        const QString missingAfterPull = "The download of 'TAG' ended, but Ollama does not list the model as installed. Try the download again.";

        // Server up: the executable plays no part.
        QTest::newRow("up, installed, strict on") << true << missing << "on" << "installed" << true << false << "" << check << false << "";
        // The pull is refused before anything is requested, so nothing is fetched and the status
        // is still that of the server check.
        QTest::newRow("up, missing, strict on") << true << missing << "on" << "never" << false << true << blocksPull << check << false << "";
        // The allowance lets the pull through although Strict Local Mode is on, and is gone after
        // the success. The status "success" is the server's own last line.
        QTest::newRow("up, pulled, allowance") << true << missing << "on + allowance" << "after pull" << true << false << "" << "success" << false << "model";
        // The pull's lines end without an error, yet the run fails: what counts is whether the
        // list read after the pull has the tag.
        QTest::newRow("up, pull not listed, strict off") << true << missing << "off" << "never" << false << false << missingAfterPull << "pulling 1234" << false << "model";
        QTest::newRow("up, pull not listed, allowance") << true << missing << "on + allowance" << "never" << false << false << missingAfterPull << "pulling 1234" << true << "model";
        // Server down, executable found: starting it is never refused.
        QTest::newRow("found, installed, strict on") << false << starts << "on" << "installed" << true << false << "" << starting << false << "";
        // The server is started even in strict mode; only the pull after it is refused, so the
        // status is that of the start.
        QTest::newRow("found, missing, strict on") << false << starts << "on" << "never" << false << true << blocksPull << starting << false << "";
        QTest::newRow("found, pulled, strict off") << false << starts << "off" << "after pull" << true << false << "" << "success" << false << "model";
        // The process starts but does not answer, so the readiness wait runs out. That the model
        // is installed does not help, as the list cannot be read.
        QTest::newRow("found, never answers") << false << silent << "off" << "installed" << false << false << "Could not connect to Ollama on ADDR. Check LOG." << starting << false << "";
        // Server down, no executable: the engine download is the first refused step.
        QTest::newRow("missing, strict on") << false << missing << "on" << "installed" << false << true << blocksEngine << check << false << "";
        // Once the downloaded engine runs it already lists the model, so there is no pull and the
        // status remains that of the start.
        QTest::newRow("missing, installed, allowance") << false << missing << "on + allowance" << "installed" << true << false << "" << starting << false << "engine";
        // One allowance covers both downloads of a run; were it spent on the engine, the pull
        // would be refused.
        QTest::newRow("missing, pulled, allowance") << false << missing << "on + allowance" << "after pull" << true << false << "" << "success" << false << "both";
        QTest::newRow("missing, pull not listed, strict off") << false << missing << "off" << "never" << false << false << missingAfterPull << "pulling 1234" << false << "both";
    }
    void outcome() {
        QFETCH(bool, serverUp);
        QFETCH(int, executable);
        QFETCH(QString, strict);
        QFETCH(QString, model);
        QFETCH(bool, completed);
        QFETCH(bool, blocked);
        QFETCH(QString, error);
        QFETCH(QString, status);
        QFETCH(bool, allowanceAfter);
        QFETCH(QString, downloads);

        m_peers->setServerUp(serverUp);
        m_peers->setExecutable(Executable(executable));
        // The first list is what the server shows before a pull, the second what it shows after
        // one. For "installed" the second has no tag, which does not matter because that run does
        // not pull. The other model is in both, so a list that merely has entries is not enough.
        m_peers->setModels(model == "installed" ? std::vector<std::string>{"llama3:8b", kTag}
                                                : std::vector<std::string>{"llama3:8b"},
                           model == "after pull" ? std::vector<std::string>{"llama3:8b", kTag}
                                                 : std::vector<std::string>{"llama3:8b"});
        // A listed model comes with the server's last line; a stream cut short has none.
        std::vector<std::string> lines = {"{\"status\":\"pulling manifest\"}",
                                          "{\"status\":\"pulling 1234\",\"digest\":\"sha256:1234\",\"total\":100,\"completed\":100}"};
        if (model == "after pull") {
            lines.push_back("{\"status\":\"success\"}");
        }
        m_peers->setPullLines(lines);
        m_app->fixture().userDefaults()->setBool(K::isStrictLocalMode, strict != "off");
        // Only the silent executable makes the run wait to the end, so its time is cut to 300 ms.
        // The other rows keep 30 s, so that a slow start is not taken for a failure.
        m_app->fixture().environment().setupServerReadyTimeout =
            executable == int(Executable::silent) ? std::chrono::milliseconds(300)
                                                  : std::chrono::milliseconds(30000);

        AppState& state = build();
        if (strict == "on + allowance") {
            state.setup().setAllowOneTimeDownload(true);
        }
        QStringList statuses;
        // Connected before the run starts, to catch the statuses that later ones replace. The
        // signal also comes for changes other than the status, so a text equal to the last one is
        // skipped.
        connect(&state.setup(), &SetupState::changed, this, [&] {
            if (statuses.isEmpty() || statuses.last() != state.setup().statusMessage()) {
                statuses << state.setup().statusMessage();
            }
        });
        QVERIFY(waitUntilFinished(state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M)));
        // The install announces the archive's size from the release settings.
        QCOMPARE(statuses.contains("Ollama not installed. Downloading standalone Linux engine (~1.8 GB)..."),
                 downloads == "engine" || downloads == "both");
        // The status names the model by its display name, not by the id or the tag.
        if (m_peers->pulled()) {
            QVERIFY2(statuses.contains("Pulling Qwen 3 8B (Balanced Reasoning) (q4_K_M)..."),
                     qPrintable(statuses.join(" | ")));
        }

        // The server address and the log path differ from run to run, so the table holds
        // placeholders that are filled in here.
        const QString expectedError = QString(error)
                                          .replace("ADDR", QString::fromStdString(m_peers->ollama().baseURL()))
                                          .replace("LOG", QString::fromStdString(m_peers->logFile().string()))
                                          .replace("TAG", QString::fromStdString(kTag));
        QCOMPARE(state.setup().isSettingUpOllama(), false);
        QCOMPARE(state.setup().completedSuccessfully(), completed);
        QCOMPARE(state.setup().isBlockedByStrictLocal(), blocked);
        QVERIFY2(matchesWildcard(state.setup().errorMessage(), expectedError), qPrintable(state.setup().errorMessage()));
        // The absence of an error is a null string, not just an empty one.
        QCOMPARE(state.setup().errorMessage().isNull(), error.isEmpty());
        QCOMPARE(state.setup().statusMessage(), status);
        QCOMPARE(state.setup().allowOneTimeDownload(), allowanceAfter);
        QCOMPARE(m_peers->downloaded(), downloads == "engine" || downloads == "both");
        QCOMPARE(m_peers->pulled(), downloads == "model" || downloads == "both");
        // An executable that is there is started when the server is down. Otherwise a start needs
        // a finished download: with the server up, or with the download refused, both sides are
        // false; with the allowance, both are true.
        QCOMPARE(m_peers->started(), !serverUp && executable != int(Executable::missing) ? true
                                     : m_peers->downloaded());
        // Success, and only success, selects the Ollama engine with the run's tag.
        QCOMPARE(state.selectedEngineTypeText(), completed ? "Ollama" : "LM Studio");
        // Any other ending leaves the tag from build() in place, also when a pull took place.
        QCOMPARE(state.activeOllamaModelTag(), completed ? QString::fromStdString(kTag) : "llama3:8b");
        if (m_peers->pulled()) {
            // The list after the pull is kept whatever became of the run.
            QCOMPARE(state.installedOllamaModels().contains(QString::fromStdString(kTag)), completed);
        }
        // The flag is written in the background. It is expected in every row, so a refused or
        // failed run sets it too.
        state.waitForPendingWrites();
        QCOMPARE(m_app->fixture().userDefaults()->boolValue(K::hasCompletedOnboardingPrompt), true);
    }

    // A pull the server refuses, or whose line carries an error, fails with the engine's words.
    void pullFailure_data() {
        // The first row fails by its HTTP status and has no line; the second answers 200 and fails
        // inside the stream. Both texts get the same prefix.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("HTTP 404") << 404 << "" << "Download failed: Ollama pull failed with HTTP 404";
        QTest::newRow("error line") << 200 << "{\"error\":\"pull model manifest: file does not exist\"}"
                                    << "Download failed: pull model manifest: file does not exist";
    }
    void pullFailure() {
        QFETCH(int, status);
        QFETCH(QString, line);
        QFETCH(QString, error);
        m_peers->setServerUp(true);
        if (status != 200) {
            m_peers->setPullResponse(kestrova::test::FakeResponse::text(status, "not found"));
        } else {
            // A normal line comes first, so the error arrives in a pull already under way.
            m_peers->setPullLines({"{\"status\":\"pulling manifest\"}", line.toStdString()});
        }
        m_app->fixture().userDefaults()->setBool(K::isStrictLocalMode, false);
        AppState& state = build();
        QVERIFY(waitUntilFinished(state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M)));
        QCOMPARE(state.setup().errorMessage(), error);
        // Failing is kept apart from being blocked: Strict Local Mode is off, so this must not be
        // shown as its doing.
        QCOMPARE(state.setup().isBlockedByStrictLocal(), false);
        QCOMPARE(state.setup().completedSuccessfully(), false);
        QCOMPARE(state.selectedEngineTypeText(), "LM Studio");
    }

    // An archive whose digest is not the manifest's is never installed.
    void installFailure() {
        // Without an executable the run has to fetch the archive, the step under test.
        m_peers->setExecutable(Executable::missing);
        m_peers->publishArchive(false);
        m_app->fixture().userDefaults()->setBool(K::isStrictLocalMode, false);
        AppState& state = build();
        QVERIFY(waitUntilFinished(state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M)));
        // Only the start of the message is fixed; the reason behind it may be worded freely.
        QVERIFY2(state.setup().errorMessage().startsWith("Failed to download Ollama: "), qPrintable(state.setup().errorMessage()));
        QVERIFY(!m_peers->started());
        QCOMPARE(state.setup().isSettingUpOllama(), false);
    }

    // Ending a run from outside during the readiness wait: the wait ends at once (far before its
    // time-out) and the run's own ending leaves "Setup canceled.".
    void cancelDuringReadinessWait_data() {
        // `statusAtOnce` is what shows right after the call, before the run itself has ended.
        // Closing the wizard clears the status first, and the run's ending then writes "Setup
        // canceled.".
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("statusAtOnce");
        QTest::newRow("cancel") << "cancel" << "Setup canceled.";
        QTest::newRow("wizard closed") << "close wizard" << "";
        QTest::newRow("onboarding finished") << "complete onboarding" << "Setup canceled.";
    }
    void cancelDuringReadinessWait() {
        QFETCH(QString, how);
        QFETCH(QString, statusAtOnce);
        m_peers->setExecutable(Executable::silent);
        // Far longer than the 30 s waitUntilFinished() allows, so the test passes only if ending
        // the run breaks off the wait.
        m_app->fixture().environment().setupServerReadyTimeout = std::chrono::minutes(10);
        AppState& state = build();
        state.setIsShowingSetupWizard(true);
        // Granted so that the later check shows cancelling withdraws it, unlike a failed run,
        // which keeps it.
        state.setup().setAllowOneTimeDownload(true);
        QFuture<void> run = state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M);
        // Ending the run before the process has started would test an earlier step than the
        // readiness wait.
        QTRY_VERIFY(m_peers->started());
        QCOMPARE(state.setup().statusMessage(), "Starting background Ollama service...");

        if (how == "cancel") {
            state.cancelOllamaSetup();
        } else if (how == "close wizard") {
            state.setIsShowingSetupWizard(false);
        } else {
            state.completeWelcomeOnboarding();
        }
        // Read without turning the event loop, so the calls above must change the state themselves
        // and not leave it to the run's ending.
        QCOMPARE(state.setup().isSettingUpOllama(), false);
        QCOMPARE(state.setup().statusMessage(), statusAtOnce);
        QVERIFY(waitUntilFinished(run));
        QCOMPARE(state.setup().statusMessage(), "Setup canceled.");
        QCOMPARE(state.setup().errorMessage(), QString());
        QCOMPARE(state.setup().allowOneTimeDownload(), false);
        QCOMPARE(state.setup().progress(), SetupProgressRecord());
        QCOMPARE(state.setup().completedSuccessfully(), false);
    }

    // Cancelling during the pull closes the connection, and later progress lines change nothing.
    void cancelDuringPull() {
        m_peers->setServerUp(true);
        m_peers->setSlowPull();
        m_app->fixture().userDefaults()->setBool(K::isStrictLocalMode, false);
        AppState& state = build();
        QFuture<void> run = state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M);
        // Waits for a real progress line, so the cancellation falls inside the pull and there is
        // progress to be reset.
        QTRY_COMPARE(state.setup().statusMessage(), "pulling 1234");
        QVERIFY(state.setup().progress().hasFraction);
        QCOMPARE(state.setup().progress().fractionCompleted, 0.42);

        state.cancelOllamaSetup();
        QVERIFY(waitUntilFinished(run));
        // Seen from the server: the transfer itself must stop, not merely its display.
        QVERIFY(m_peers->ollama().http().waitForDisconnects(1, std::chrono::seconds(10)));
        // Gives progress reports already queued for this thread the chance to arrive before the
        // state is checked.
        QCoreApplication::processEvents();
        QCOMPARE(state.setup().statusMessage(), "Setup canceled.");
        QCOMPARE(state.setup().progress(), SetupProgressRecord());
        QCOMPARE(state.setup().isSettingUpOllama(), false);
        QCOMPARE(state.selectedEngineTypeText(), "LM Studio");
    }

    // Cancelling during the engine download stops it; reports of the ended run still on their
    // way to the main thread change nothing.
    void cancelDuringEngineDownload() {
        m_peers->setExecutable(Executable::missing);
        // Small pieces with pauses keep the download going long enough to be cancelled in the
        // middle.
        m_peers->releaseHost().trickle(SetupPeers::archivePath, std::string(64 * 1024, 'x'),
                                       std::chrono::milliseconds(5));
        m_app->fixture().userDefaults()->setBool(K::isStrictLocalMode, false);
        AppState& state = build();
        QFuture<void> run = state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M);
        QTRY_COMPARE(state.setup().statusMessage(), "Downloading Ollama engine...");
        // The status alone comes before the first bytes; waiting for a count above zero makes sure
        // reports are flowing.
        QTRY_VERIFY(state.setup().progress().completed > 0);
        // The same size as the "~1.8 GB" in the install status.
        QCOMPARE(state.setup().progress().total, qlonglong(1'800'000'000));

        state.cancelOllamaSetup();
        QVERIFY(waitUntilFinished(run));
        // Late reports would be delivered here; the checks below would then find a download status
        // or progress again.
        QCoreApplication::processEvents();
        QCOMPARE(state.setup().statusMessage(), "Setup canceled.");
        QCOMPARE(state.setup().progress(), SetupProgressRecord());
        QCOMPARE(state.setup().errorMessage(), QString());
        QVERIFY(!m_peers->started());
    }

    // A second run begun while the first waits for the server owns the state from then on: the
    // first one's cancelled ending leaves the second one's state alone.
    void secondStartDuringWait() {
        m_peers->setExecutable(Executable::silent);
        // Only the second run's tag is listed, before and after a pull, so that run needs no
        // download and the tag selected at the end tells which run succeeded.
        m_peers->setModels({"qwen3:14b-q8_0"}, {"qwen3:14b-q8_0"});
        // The first run cannot time out within the test; it ends because the second one begins.
        m_app->fixture().environment().setupServerReadyTimeout = std::chrono::minutes(10);
        AppState& state = build();
        QFuture<void> first = state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M);
        QTRY_VERIFY(m_peers->started());

        // Recorded from here on, so the first entry belongs to the second run and not to the start
        // of the first.
        QStringList statuses;
        connect(&state.setup(), &SetupState::changed, this,
                [&] { statuses << state.setup().statusMessage(); });
        // The server comes up as the second run begins: it finds it answering.
        m_peers->setServerUp(true);
        QFuture<void> second =
            state.startOllamaSetup(offered("qwen3:14b"), kestrova::QuantizationTier::q8_0);
        // Both must have ended before the statuses are judged, or a late "Setup canceled." from
        // the first could be missed.
        QVERIFY(waitUntilFinished(first));
        QVERIFY(waitUntilFinished(second));
        QVERIFY2(!statuses.contains("Setup canceled."), qPrintable(statuses.join(" | ")));
        QCOMPARE(statuses.first(), "Checking Ollama server...");
        QCOMPARE(state.setup().completedSuccessfully(), true);
        QCOMPARE(state.activeOllamaModelTag(), "qwen3:14b-q8_0");
        QCOMPARE(state.selectedEngineTypeText(), "Ollama");
    }

    // The form QML calls names the model by its id and the precision by its raw value; any
    // other text begins nothing.
    void byNames_data() {
        // The match is exact: "Q8_0" is refused where "q8_0" is taken. "llama3:8b" is refused as
        // well, since it is not among the offered models.
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<bool>("begins");
        QTest::newRow("offered") << "qwen3:8b" << "q8_0" << true;
        QTest::newRow("not offered") << "llama3:8b" << "q4_K_M" << false;
        QTest::newRow("precision in other letter case") << "qwen3:8b" << "Q8_0" << false;
    }
    void byNames() {
        QFETCH(QString, model);
        QFETCH(QString, precision);
        QFETCH(bool, begins);
        m_peers->setServerUp(true);
        // The model is already listed, so the accepted row completes without a pull.
        m_peers->setModels({"qwen3:8b-q8_0"}, {"qwen3:8b-q8_0"});
        AppState& state = build();
        QSignalSpy changes(&state.setup(), &SetupState::changed);
        // This form gives the test no future to wait on, so the accepted row polls for success.
        state.beginOllamaSetup(model, precision);
        if (begins) {
            QTRY_VERIFY(state.setup().completedSuccessfully());
            QCOMPARE(state.activeOllamaModelTag(), "qwen3:8b-q8_0");
        } else {
            // Turns the event loop once, so that a run begun by mistake could show itself by a
            // queued change.
            QCoreApplication::processEvents();
            QCOMPARE(changes.count(), 0);
        }
        state.waitForPendingWrites();
        // A setting that was not written has no value and counts as false: a refused name must not
        // mark the prompt as completed.
        QCOMPARE(m_app->fixture().userDefaults()->boolValue(K::hasCompletedOnboardingPrompt).value_or(false), begins);
    }

    // No run: the cancelled state all the same, a success flag kept.
    void cancelWithoutRun() {
        m_peers->setServerUp(true);
        m_peers->setModels({kTag}, {kTag});
        AppState& state = build();
        // A whole successful run comes first, so that there is a success flag for the cancellation
        // to keep.
        QVERIFY(waitUntilFinished(state.startOllamaSetup(qwen8b(), kestrova::QuantizationTier::q4_K_M)));
        QVERIFY(state.setup().completedSuccessfully());
        // Granted after the run, as a success would have used it up; cancelling withdraws it even
        // with nothing to cancel.
        state.setup().setAllowOneTimeDownload(true);
        state.cancelOllamaSetup();
        QCOMPARE(state.setup().statusMessage(), "Setup canceled.");
        QCOMPARE(state.setup().allowOneTimeDownload(), false);
        QCOMPARE(state.setup().completedSuccessfully(), true);
    }
};

VANTOREL_APP_TEST(SetupRunTest)
#include "SetupRunTest.moc"

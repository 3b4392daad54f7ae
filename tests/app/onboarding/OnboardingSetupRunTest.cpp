// The local setup step over real setup runs against a fake Ollama server: what the download
// card and the footer show while a run goes and after each way it ends, and "Skip for now"
// in the middle of a download.
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/setup/SetupPeers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/LayoutShape.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QDir>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using Card = OnboardingController::DownloadCard;
using test::QmlHarness;

namespace {

const std::string kTag = "qwen3:8b-q4_K_M";

void walkToSetupStep(OnboardingController& flow) {
    while (flow.currentStep() < OnboardingSteps::setupStep) {
        flow.advanceOrFinish();
    }
}

} // namespace

class OnboardingSetupRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScriptedAppState> m_app;
    std::unique_ptr<test::SetupPeers> m_peers;

    // The onboarding sheet in a window, walked to the setup step, its download offered.
    static bool openSetupStep(AppState& state, QmlHarness& harness, QQuickWindow*& window,
                              OnboardingController*& flow) {
        window = harness.scene().openWindow({});
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            return false;
        }
        state.setIsShowingOnboarding(true);
        if (!QTest::qWaitFor([&] { return window->findChild<OnboardingController*>(); })) {
            return false;
        }
        flow = window->findChild<OnboardingController*>();
        walkToSetupStep(*flow);
        return QTest::qWaitFor([&] { return QmlHarness::shownItem(window, "downloadButton"); });
    }

    AppState& build() {
        // Strict Local Mode stays on: the card's download passes it once by itself.
        m_app->fixture().userDefaults()->setString(SettingsKeys::selectedEngineType, "LM Studio");
        m_app->fixture().userDefaults()->setString(SettingsKeys::activeOllamaModelTag, "llama3:8b");
        return m_app->build(false);
    }

private slots:
    void init() {
        m_app = std::make_unique<test::ScriptedAppState>();
        m_peers = std::make_unique<test::SetupPeers>(m_app->fixture());
        m_peers->setServerUp(true);
    }
    void cleanup() {
        m_app.reset();
        m_peers.reset();
    }

    // Ready needs the selected tag among the installed models after the run, not merely a run
    // that ended; a cancelled run leaves the offer without an error.
    void cardAfterTheRun_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<Card>("card");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("pulled and listed") << "listed" << Card::Ready << false;
        QTest::newRow("pull ends, model not listed") << "unlisted" << Card::Idle << true;
        QTest::newRow("cancelled") << "cancelled" << Card::Idle << false;
    }
    void cardAfterTheRun() {
        QFETCH(QString, ending);
        const std::vector<std::string> before = {"llama3:8b"};
        m_peers->setModels(before, ending == "listed" ? std::vector<std::string>{"llama3:8b", kTag}
                                                      : before);
        if (ending == "cancelled") {
            m_peers->setSlowPull();
        } else {
            m_peers->setPullLines({"{\"status\":\"pulling manifest\"}",
                                   "{\"status\":\"pulling 1234\",\"total\":100,\"completed\":100}",
                                   "{\"status\":\"success\"}"});
        }
        AppState& state = build();
        OnboardingController flow(state);
        walkToSetupStep(flow);
        QCOMPARE(flow.downloadCardState(), Card::Idle);

        // While the run goes, the card shows it and the footer holds both buttons.
        bool runningShown = false;
        connect(&state.setup(), &SetupState::changed, this, [&] {
            if (state.setup().isSettingUpOllama() && flow.downloadCardState() == Card::Running) {
                runningShown = runningShown || (flow.isNextDisabled() && flow.isBackDisabled());
            }
        });
        flow.startModelDownload();
        if (ending == "cancelled") {
            QTRY_VERIFY(flow.downloadProgress() > 0);
            QCOMPARE(flow.downloadProgress(), 0.42);
            flow.cancelModelDownload();
        }
        QTRY_VERIFY_WITH_TIMEOUT(runningShown && !state.setup().isSettingUpOllama(), 30000);

        QTEST(flow.downloadCardState(), "card");
        QTEST(!flow.setupErrorText().isEmpty(), "errorShown");
        QCOMPARE(flow.downloadProgress(), -1.0);
        QVERIFY(!flow.isNextDisabled());
        QVERIFY(!flow.isBackDisabled());
        // Only a listed model is selected on leaving the step; else the model that was active
        // (which the server also lists) stays.
        flow.advanceOrFinish();
        QCOMPARE(flow.currentStep(), 6);
        QCOMPARE(state.activeOllamaModelTag(),
                 QString::fromStdString(ending == "listed" ? kTag : "llama3:8b"));
        QVERIFY(state.isStrictLocalMode());
    }

    // A download's progress reports move the bar and the status only: the rows are neither read
    // again nor made again (every report used to announce new rows).
    void progressReportsLeaveTheRowsAsTheyAre() {
        m_peers->setModels({}, {});
        m_peers->setSlowPull();
        AppState& state = build();
        QmlHarness harness(state);
        QQuickWindow* window = nullptr;
        OnboardingController* flow = nullptr;
        QVERIFY(openSetupStep(state, harness, window, flow));
        const QStringList repeaters = test::repeatersDirectlyInLayouts(window->contentItem());
        QVERIFY2(repeaters.isEmpty(), qPrintable(repeaters.join(", ")));
        std::vector<QPointer<QQuickItem>> rows;
        for (const ModelOptionRecord& row : flow->modelRows()) {
            rows.emplace_back(QmlHarness::shownItem(window, "modelRow_" + row.id));
            QVERIFY(rows.back());
        }

        QObject* repeater = nullptr;
        for (QQuickItem* sibling : rows.front()->parentItem()->childItems()) {
            repeater = sibling->inherits("QQuickRepeater") ? sibling : repeater;
        }
        QVERIFY(repeater);
        QSignalSpy madeRows(repeater, SIGNAL(itemAdded(int, QQuickItem*)));
        QSignalSpy reports(&state.setup(), &SetupState::changed);
        // Whatever the rows' property announces its changes with: each announcement has the
        // step read all rows again and its Repeater compare them with the ones it shows.
        const QMetaProperty rowsProperty =
            flow->metaObject()->property(flow->metaObject()->indexOfProperty("modelRows"));
        QSignalSpy rowChanges(flow, rowsProperty.notifySignal());
        flow->startModelDownload();
        QTRY_VERIFY(QmlHarness::shownItem(window, "downloadProgress"));
        QTRY_VERIFY(reports.size() >= 10);
        QCoreApplication::processEvents();
        QCOMPARE(rowChanges.size(), 0);
        QCOMPARE(madeRows.size(), 0);
        for (const auto& row : rows) {
            QVERIFY(row);
            QVERIFY(!row->isEnabled());
        }
        flow->cancelModelDownload();
        QTRY_VERIFY(!state.setup().isSettingUpOllama());
    }

    // The sheet during a download: rows, precision, Back and Continue held, Skip free; skipping
    // closes the sheet and ends the download.
    void skippingDuringADownloadEndsIt() {
        m_peers->setModels({}, {});
        m_peers->setSlowPull();
        AppState& state = build();
        QmlHarness harness(state);
        QQuickWindow* window = nullptr;
        OnboardingController* flow = nullptr;
        QVERIFY(openSetupStep(state, harness, window, flow));
        QVERIFY(QMetaObject::invokeMethod(QmlHarness::shownItem(window, "downloadButton"),
                                          "clicked"));

        QTRY_VERIFY(QmlHarness::shownItem(window, "downloadProgress"));
        QVERIFY(QmlHarness::shownItem(window, "cancelDownloadButton"));
        QVERIFY(!QmlHarness::shownItem(window, "primaryButton")->isEnabled());
        QVERIFY(!QmlHarness::shownItem(window, "backButton")->isEnabled());
        QVERIFY(!QmlHarness::shownItem(window, "modelRow_qwen3:8b")->isEnabled());
        QVERIFY(QmlHarness::shownItem(window, "skipButton")->isEnabled());
        QTRY_COMPARE(QmlHarness::shownItem(window, "downloadStatusText")->property("text").toString(),
                     QString("pulling 1234"));
        // The small spinner turns at its size, not as the dot its style's padding left of it.
        QQuickItem* spinner = QmlHarness::shownItem(window, "downloadSpinner");
        QVERIFY(spinner);
        const auto* wheel = spinner->property("contentItem").value<QQuickItem*>();
        QVERIFY(wheel && wheel->width() >= 14 && wheel->height() >= 14);
        // Once the sheet has grown to hold the progress bar.
        QObject* sheet = window->findChild<QObject*>("onboardingSheet");
        QTRY_COMPARE(sheet->property("height").toDouble(), sheet->property("fittedHeight").toDouble());
        const QString path = QDir::temp().filePath("vantorel-onboarding-5-local-downloading.png");
        QVERIFY(window->grabWindow().save(path));
        qInfo("screenshot: %s", qPrintable(path));

        QVERIFY(QMetaObject::invokeMethod(QmlHarness::shownItem(window, "skipButton"), "clicked"));

        QTRY_VERIFY(!state.isShowingOnboarding());
        QTRY_VERIFY(!state.setup().isSettingUpOllama());
        QVERIFY(m_peers->ollama().http().waitForDisconnects(1, std::chrono::seconds(10)));
        QTRY_COMPARE(state.setup().statusMessage(), QString("Setup canceled."));
        QCOMPARE(state.selectedEngineTypeText(), QString("LM Studio"));
        QTRY_VERIFY(!QmlHarness::shownItem(window, "primaryButton"));
    }

    // A download begun in the setup wizard is not the onboarding's to end: skipping the sheet
    // leaves it running.
    void skippingLeavesADownloadBegunElsewhere() {
        m_peers->setModels({}, {});
        m_peers->setSlowPull();
        AppState& state = build();
        state.setup().setAllowOneTimeDownload(true);
        state.beginOllamaSetup("qwen3:8b", "q4_K_M");
        QTRY_VERIFY(state.setup().isSettingUpOllama());
        state.setIsShowingOnboarding(true);
        OnboardingController flow(state);
        flow.skip();

        QVERIFY(!state.isShowingOnboarding());
        QVERIFY(state.setup().isSettingUpOllama());
        QTRY_COMPARE(state.setup().statusMessage(), QString("pulling 1234"));
        state.cancelOllamaSetup();
        QTRY_VERIFY(!state.setup().isSettingUpOllama());
    }
};

VANTOREL_APP_TEST(OnboardingSetupRunTest)
#include "OnboardingSetupRunTest.moc"

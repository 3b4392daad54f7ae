// The setup wizard's logic over a real AppState and the fake peers of a setup run: the model
// recommended by memory, the precision, the progress block, the buttons and the keys.
#include "KestrovaApp/state/SetupState.h"
#include "tests/app/setup/SetupPeers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaApp/setup/SetupWizardController.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/platform/UserDefaults.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
namespace K = vantorel::SettingsKeys;

namespace {

// The field `key` of every row, as QML reads it.
template <typename Record> QStringList column(const QList<Record>& rows, const char* key) {
    const QMetaObject& meta = Record::staticMetaObject;
    const QMetaProperty field = meta.property(meta.indexOfProperty(key));
    QStringList values;
    for (const Record& row : rows) {
        values << field.readOnGadget(&row).toString();
    }
    return values;
}

QString recommendedId(const QList<ModelOptionRecord>& rows) {
    for (const ModelOptionRecord& row : rows) {
        if (row.isRecommended) {
            return row.id;
        }
    }
    return {};
}

} // namespace

class SetupWizardControllerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;
    std::unique_ptr<SetupPeers> m_peers;
    std::unique_ptr<SetupWizardController> m_wizard;

    AppState& build(bool strict = true) {
        m_app->fixture().userDefaults()->setBool(K::isStrictLocalMode, strict);
        AppState& state = m_app->build(false);
        m_wizard = std::make_unique<SetupWizardController>();
        m_wizard->setAppState(&state);
        return state;
    }

private Q_SLOTS:
    void init() {
        m_app = std::make_unique<ScriptedAppState>();
        m_peers = std::make_unique<SetupPeers>(m_app->fixture());
        m_peers->setServerUp(true);
    }
    void cleanup() {
        m_wizard.reset();
        m_app.reset();
        m_peers.reset();
    }

    void recommendedByMemory_data() {
        QTest::addColumn<double>("gigabytes");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("badge");
        QTest::newRow("8 GB") << 8.0 << "qwen3.5:4b" << "8 GB RAM";
        QTest::newRow("just under 12 GB") << 11.9 << "qwen3.5:4b" << "12 GB RAM";
        QTest::newRow("12 GB") << 12.0 << "qwen3:8b" << "12 GB RAM";
        QTest::newRow("16 GB") << 16.0 << "qwen3:8b" << "16 GB RAM";
        QTest::newRow("20 GB") << 20.0 << "qwen3:8b" << "20 GB RAM";
        QTest::newRow("32 GB") << 32.0 << "qwen3:14b" << "32 GB RAM";
    }
    void recommendedByMemory() {
        QFETCH(double, gigabytes);
        QFETCH(QString, model);
        QFETCH(QString, badge);
        m_app->fixture().environment().physicalMemoryBytes = std::uint64_t(gigabytes * (1ULL << 30));
        build();
        QCOMPARE(m_wizard->selectedModelId(), model);
        QCOMPARE(recommendedId(m_wizard->modelRows()), model);
        QCOMPARE(m_wizard->memoryBadgeText(), badge);
        QCOMPARE(m_wizard->selectedQuantization(), "q4_K_M");
        // A model above the machine's memory is chosen like any other.
        m_wizard->selectModel("qwen3:14b");
        QCOMPARE(m_wizard->selectedModelId(), "qwen3:14b");
        QCOMPARE(recommendedId(m_wizard->modelRows()), model);
    }

    void precision() {
        build();
        const QStringList fourBit = {
            "Disk footprint: ~1.9 GB \u2022 Requires 8 GB+ RAM", "Disk footprint: ~3.3 GB \u2022 Requires 8 GB+ RAM",
            "Disk footprint: ~5.2 GB \u2022 Requires 16 GB+ RAM", "Disk footprint: ~6.6 GB \u2022 Requires 16 GB+ RAM",
            "Disk footprint: ~9.3 GB \u2022 Requires 24 GB+ RAM"};
        QCOMPARE(column(m_wizard->modelRows(), "sizeLine"), fourBit);
        QCOMPARE(m_wizard->quantizationSummary(), "Optimal speed & memory footprint");
        QCOMPARE(column(m_wizard->quantizations(), "displayName"),
                 QStringList({"4-bit Balanced (q4_K_M)", "8-bit Precision (q8_0)"}));

        m_wizard->selectModel("qwen3.5:9b");
        m_wizard->setSelectedQuantization("q8_0");
        QCOMPARE(column(m_wizard->modelRows(), "sizeLine"),
                 QStringList({"Disk footprint: ~2.7 GB \u2022 Requires 8 GB+ RAM",
                              "Disk footprint: ~5.2 GB \u2022 Requires 8 GB+ RAM",
                              "Disk footprint: ~8.9 GB \u2022 Requires 16 GB+ RAM",
                              "Disk footprint: ~10 GB \u2022 Requires 16 GB+ RAM",
                              "Disk footprint: ~16 GB \u2022 Requires 24 GB+ RAM"}));
        QCOMPARE(m_wizard->quantizationSummary(), "Higher accuracy (~1.7x larger)");
        QCOMPARE(m_wizard->selectedModelId(), "qwen3.5:9b");
        QCOMPARE(m_wizard->progressTitle(), "Installing Qwen 3.5 9B (Next-Gen Reasoning)...");
    }

    // What the progress page shows of a pull line.
    void progressBlock_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("percent");
        QTest::newRow("counts") << R"({"status":"pulling a","total":1000000000,"completed":426000000})" << true << "426 MB / 1 GB" << "42%";
        QTest::newRow("no total") << R"({"status":"pulling a","completed":5})" << false << "" << "";
        QTest::newRow("total 0") << R"({"status":"pulling a","total":0,"completed":0})" << false << "" << "";
        QTest::newRow("more than the total") << R"({"status":"pulling a","total":100,"completed":250})" << true << "0 MB / 0 MB" << "100%";
    }
    void progressBlock() {
        QFETCH(QString, line);
        QFETCH(bool, bar);
        QFETCH(QString, bytes);
        QFETCH(QString, percent);
        m_peers->setSlowPull(line.toStdString());
        AppState& state = build(false);
        m_wizard->install();
        QTRY_COMPARE(state.setup().statusMessage(), "pulling a");
        QCOMPARE(m_wizard->page(), SetupWizardController::Page::Progress);
        QCOMPARE(m_wizard->progressStatus(), "pulling a");
        QCOMPARE(m_wizard->hasProgressFraction(), bar);
        QCOMPARE(m_wizard->progressBytesText(), bytes);
        QCOMPARE(m_wizard->progressPercentText(), percent);
        // Return does nothing during a run; Escape ends it and the wizard stays open.
        state.setIsShowingSetupWizard(true);
        m_wizard->pressReturn();
        QCOMPARE(state.setup().isSettingUpOllama(), true);
        m_wizard->pressEscape();
        QCOMPARE(state.setup().statusMessage(), "Setup canceled.");
        QCOMPARE(state.isShowingSetupWizard(), true);
        QCOMPARE(m_wizard->page(), SetupWizardController::Page::ModelSelection);
        QCOMPARE(m_wizard->banner(), SetupWizardController::Banner::Status);
        QCOMPARE(m_wizard->sheetHeight(), 680);
    }

    void emptyStatusReadsPreparing() {
        build();
        QCOMPARE(m_wizard->progressStatus(), "Preparing download...");
    }

    // A refusal, its one-time allowance, and Strict Local Mode turned off after a refusal.
    void refusal() {
        m_peers->setModels({}, {"qwen3:8b-q4_K_M"});
        m_peers->setPullLines({R"({"status":"success"})"});
        AppState& state = build();
        QSignalSpy reveals(m_wizard.get(), &SetupWizardController::errorBannerRevealRequested);
        m_wizard->pressReturn();
        QTRY_VERIFY(!state.setup().errorMessage().isNull());
        QCOMPARE(m_wizard->banner(), SetupWizardController::Banner::Error);
        QCOMPARE(m_wizard->isBlocked(), true);
        QCOMPARE(reveals.count(), 1);

        state.setStrictLocalMode(false);
        QCOMPARE(m_wizard->isBlocked(), false);
        QCOMPARE(m_wizard->bannerText().startsWith("Strict Local Mode blocks pulling"), true);
        state.setStrictLocalMode(true);

        m_wizard->allowDownloadsAndInstall();
        QTRY_VERIFY(state.setup().completedSuccessfully());
        // The change to no error revealed nothing.
        QCOMPARE(reveals.count(), 1);
        QCOMPARE(m_wizard->page(), SetupWizardController::Page::Success);
        QCOMPARE(m_wizard->successTitle(), "Qwen 3 8B (Balanced Reasoning) Installed!");
        QCOMPARE(m_wizard->sheetHeight(), 420);
    }

    // "Start Chatting" after a success, and "Cancel" with no run, close the wizard at rest.
    void closing_data() {
        QTest::addColumn<bool>("succeedFirst");
        QTest::newRow("Start Chatting (Return)") << true;
        QTest::newRow("Cancel (Escape) with no run") << false;
    }
    void closing() {
        QFETCH(bool, succeedFirst);
        m_peers->setModels({"qwen3:8b-q4_K_M"}, {"qwen3:8b-q4_K_M"});
        AppState& state = build();
        state.setIsShowingSetupWizard(true);
        if (succeedFirst) {
            m_wizard->install();
            QTRY_VERIFY(state.setup().completedSuccessfully());
            m_wizard->pressReturn();
        } else {
            m_wizard->pressEscape();
        }
        QCOMPARE(state.isShowingSetupWizard(), false);
        QCOMPARE(state.setup().completedSuccessfully(), false);
        QCOMPARE(state.setup().statusMessage(), QString());
        if (succeedFirst) {
            // Closing keeps what the run selected.
            QCOMPARE(state.selectedEngineTypeText(), "Ollama");
            QCOMPARE(state.activeOllamaModelTag(), "qwen3:8b-q4_K_M");
        }
        state.waitForPendingWrites();
        QCOMPARE(m_app->fixture().userDefaults()->boolValue(K::hasCompletedOnboardingPrompt), true);
    }
};

VANTOREL_APP_TEST(SetupWizardControllerTest)
#include "SetupWizardControllerTest.moc"

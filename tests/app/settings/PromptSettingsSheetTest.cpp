// The "Inference & Prompt Settings" sheet in a real window over a real AppState: which parts
// it shows per engine and mode, that its pickers act on the user's choice only, that fields
// store on every keystroke, and where Return goes.
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/mainwindow/PromptSettingsOptions.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QColor>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vantorel;
using test::QmlHarness;
namespace K = vantorel::SettingsKeys;

namespace {

void clickAtCentre(QQuickWindow* window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Each character as its own key press, as the user types.
void typeText(QQuickWindow* window, const char* text) {
    for (const char* c = text; *c; ++c) {
        QTest::keyClick(window, *c);
    }
}

// Screenshots for a person to look at; never part of the repository.
void saveScreenshot(QQuickWindow* window, const QString& name) {
    const QString path = QDir::temp().filePath(QStringLiteral("vantorel-settings-") + name + ".png");
    // Once the switches' handles have come to rest: two frames alike.
    QImage last;
    QImage frame;
    QVERIFY(QTest::qWaitFor([&] {
        frame = window->grabWindow();
        const bool settled = frame == last;
        last = frame;
        return settled;
    }));
    QVERIFY(frame.save(path));
    qInfo("screenshot: %s", qPrintable(path));
}

struct SheetWindow {
    explicit SheetWindow(bool strictLocalMode = true) {
        fixture.userDefaults()->setBool(K::isStrictLocalMode, strictLocalMode);
        harness = std::make_unique<QmlHarness>(fixture.build());
        window = harness->scene().openWindow({});
        viewState = harness->scene().controller(0)->viewState();
    }
    AppState& state() { return fixture.state(); }
    QQuickItem* item(const char* name) { return QmlHarness::item(window, name); }
    bool shown(const char* name) { return QmlHarness::shownItem(window, name) != nullptr; }
    bool open() {
        clickAtCentre(window, item("promptSettingsButton"));
        return viewState->isShowingPromptSettings() && QTest::qWaitForWindowExposed(window) &&
               QTest::qWaitFor([this] { return shown("promptSettingsContent"); });
    }

    test::AppStateFixture fixture;
    std::unique_ptr<QmlHarness> harness;
    QQuickWindow* window = nullptr;
    WindowViewState* viewState = nullptr;
};

} // namespace

class PromptSettingsSheetTest : public QObject {
    Q_OBJECT

private slots:
    void sectionsFollowEngineAndMode() {
        SheetWindow w;
        QVERIFY(w.window);
        QVERIFY(w.open());
        struct Case {
            const char* name;
            const char* engine;
            QStringList installed;
            const char* mode;
            bool strict;
            // What shows
            bool modelRow, modelPicker, cloud, manualCap, elasticCeiling, banner, fetchEnabled;
            const char* screenshot;
        };
        const QStringList chatAndEmbedding{"nomic-embed-text:latest", "qwen2.5:7b-instruct-q4_K_M"};
        const QStringList onlyEmbedding{"nomic-embed-text:latest"};
        const Case cases[] = {
            {"embedded, chat model installed", "Embedded", chatAndEmbedding, "Auto-Elastic", true,
             true, true, false, false, true, false, false, "local"},
            {"ollama, nothing installed", "Ollama", {}, "Manual Cap", true,
             true, false, false, true, false, false, false, nullptr},
            {"ollama, only an embedding model", "Ollama", onlyEmbedding, "Auto-Elastic", true,
             true, true, false, false, true, false, false, nullptr},
            {"lm studio", "LM Studio", chatAndEmbedding, "Manual Cap", true,
             false, false, false, true, false, false, false, nullptr},
            {"cloud, strict", "Cloud / API", {}, "Auto-Elastic", true,
             false, false, true, false, true, true, false, "cloud-blocked"},
            {"cloud, open", "Cloud / API", {}, "Manual Cap", false,
             false, false, true, true, false, false, true, nullptr},
        };
        // The help line is the chosen engine's.
        const QHash<QString, QString> helpStarts{{"Embedded", "Uses LlamaMetalEngine"},
                                                 {"Ollama", "Connects to Ollama"},
                                                 {"LM Studio", "Connects to LM Studio"},
                                                 {"Cloud / API", "Connects to OpenAI"}};
        for (const Case& c : cases) {
            AppState& state = w.state();
            state.setInstalledOllamaModels(c.installed);
            state.setStrictLocalMode(c.strict);
            state.setEngine(*engineTypeFromRawValue(c.engine), std::nullopt);
            state.setTokenBudgetModeText(c.mode);
            QVERIFY2(w.viewState->isShowingPromptSettings(), c.name);
            QVERIFY2(w.item("engineHelpLine")
                         ->property("text")
                         .toString()
                         .startsWith(helpStarts.value(c.engine)),
                     c.name);
            QCOMPARE(w.shown("localModelRow"), c.modelRow);
            QCOMPARE(w.shown("setupModelsButton"), c.modelRow);
            QCOMPARE(w.shown("activeModelPicker"), c.modelPicker);
            QCOMPARE(w.shown("cloudSection"), c.cloud);
            QCOMPARE(w.shown("manualMaxOutputPicker"), c.manualCap);
            QCOMPARE(w.shown("elasticCeilingPicker"), c.elasticCeiling);
            QCOMPARE(w.shown("strictLocalBlockBanner"), c.banner);
            QCOMPARE(w.shown("confirmCloudSwitchWarning"), c.strict);
            QCOMPARE(w.item("strictLocalModeSwitch")->property("checked").toBool(), c.strict);
            // Nothing was fetched: no "Select" menu.
            QVERIFY2(!w.shown("selectModelButton"), c.name);
            if (c.cloud) {
                QCOMPARE(w.item("fetchModelsButton")->isEnabled(), c.fetchEnabled);
            }
            if (c.modelPicker) {
                const QStringList expected =
                    c.installed == onlyEmbedding ? onlyEmbedding : QStringList{"qwen2.5:7b-instruct-q4_K_M"};
                QCOMPARE(w.item("activeModelPicker")->property("model").toStringList(), expected);
            }
            if (c.screenshot) {
                saveScreenshot(w.window, c.screenshot);
            }
        }
    }

    // "Disable" in the block banner opens the cloud endpoint at once; the setup button leaves
    // the sheet for the setup wizard.
    void disableAndSetupButtons() {
        SheetWindow w;
        AppState& state = w.state();
        state.setEngine(EngineType::cloud, std::nullopt);
        QVERIFY(w.open());
        // The switch goes through setStrictLocalMode each time: the engine is rebuilt.
        QSignalSpy rebuilds(&state, &AppState::engineConfigurationChanged);
        clickAtCentre(w.window, w.item("strictLocalModeSwitch"));
        QVERIFY(!state.isStrictLocalMode());
        clickAtCentre(w.window, w.item("strictLocalModeSwitch"));
        QVERIFY(state.isStrictLocalMode());
        QCOMPARE(rebuilds.count(), 2);
        rebuilds.clear();

        state.setup().setIsBlockedByStrictLocal(true);
        QVERIFY(w.shown("strictLocalBlockBanner"));
        QVERIFY(!w.item("fetchModelsButton")->isEnabled());
        clickAtCentre(w.window, w.item("disableStrictLocalButton"));
        QVERIFY(!state.isStrictLocalMode());
        QVERIFY(!state.setup().isBlockedByStrictLocal());
        QCOMPARE(rebuilds.count(), 1);
        state.waitForPendingWrites();
        QCOMPARE(w.fixture.userDefaults()->boolValue(K::isStrictLocalMode), std::optional<bool>(false));
        QVERIFY(!w.shown("strictLocalBlockBanner"));
        QVERIFY(w.item("fetchModelsButton")->isEnabled());

        state.setEngine(EngineType::ollama, std::nullopt);
        clickAtCentre(w.window, w.item("setupModelsButton"));
        QVERIFY(!w.viewState->isShowingPromptSettings());
        QVERIFY(state.isShowingSetupWizard());
    }

    // A status that speaks of a failure or an invalid input shows in red, any other in grey.
    void statusColour() {
        struct Case {
            const char* text;
            bool failure;
        };
        const Case cases[] = {
            {"Model fetch FAILED: Failed to fetch models: HTTP 500", true},
            {"Invalid Base URL (use http:// or https:// with a valid host).", true},
            {"Loaded 2 models.", false},
            {"API key saved to the system keyring for Groq.", false},
        };
        for (const Case& c : cases) {
            QCOMPARE(PromptSettingsOptions::isFailureStatus(c.text), c.failure);
        }
        SheetWindow w(false);
        w.state().setEngine(EngineType::cloud, std::nullopt);
        QVERIFY(w.open());
        w.state().updateCloudConfig(std::string("ftp://x"), std::nullopt);
        QVERIFY(w.shown("cloudStatusLine"));
        QCOMPARE(w.item("cloudStatusLine")->property("color").value<QColor>(), QColor("#d93b30"));
    }

    // A stored cap outside the presets is offered among them, in order.
    void budgetEntriesIncludeTheStoredValue() {
        SheetWindow w;
        QVERIFY(w.open());
        w.state().setTokenBudgetModeText("Manual Cap");
        w.state().setManualMaxOutputTokens(12000);
        QStringList labels;
        for (const QVariant& entry : w.item("manualMaxOutputPicker")->property("model").toList()) {
            labels.append(entry.toMap().value("label").toString());
        }
        QCOMPARE(labels, (QStringList{"2,048 tokens", "4,096 tokens", "8,192 tokens", "12,000 tokens",
                                      "16,384 tokens", "32,768 tokens"}));
        QCOMPARE(w.item("manualMaxOutputPicker")->property("currentIndex").toInt(), 3);
    }

    // A change of the listed models moves the picker's index but never sets the model; the
    // user's choice does.
    void pickersActOnTheUsersChoiceOnly() {
        SheetWindow w;
        AppState& state = w.state();
        state.setEngine(EngineType::ollama, std::string("qwen2.5:7b"));
        state.setInstalledOllamaModels({"llama3.1:8b", "qwen2.5:7b"});
        QVERIFY(w.open());
        QSignalSpy rebuilt(&state, &AppState::engineConfigurationChanged);
        state.setInstalledOllamaModels({"mistral:7b", "llama3.1:8b", "qwen2.5:7b"});
        QCOMPARE(w.item("activeModelPicker")->property("currentIndex").toInt(), 2);
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(state.activeOllamaModelTag(), QString("qwen2.5:7b"));

        QMetaObject::invokeMethod(w.item("activeModelPicker"), "activated", Q_ARG(int, 0));
        QCOMPARE(state.activeOllamaModelTag(), QString("mistral:7b"));
        QCOMPARE(rebuilt.count(), 1);
    }

    // A model name the server reported is shown as it is written, never as markup.
    void reportedModelNamesShowAsPlainText() {
        SheetWindow w;
        AppState& state = w.state();
        const QString hostile = "<b>qwen</b><img src=\"http://127.0.0.1:9/x.png\">";
        state.setInstalledOllamaModels({"llama3.1:8b", hostile});
        state.setEngine(EngineType::ollama, std::string("llama3.1:8b"));
        QVERIFY(w.open());
        QQuickItem* picker = w.item("activeModelPicker");
        QObject* popup = picker->property("popup").value<QObject*>();
        QVERIFY(popup && QMetaObject::invokeMethod(popup, "open"));
        QTRY_VERIFY(popup->property("opened").toBool());
        // Every item shown in the open list that holds the name: plain text (Text.PlainText is 0).
        QStringList plainTexts;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->property("text").toString() == hostile && item->property("textFormat").isValid()) {
                QCOMPARE(item->property("textFormat").toInt(), 0);
                plainTexts << item->property("text").toString();
            }
            for (QQuickItem* child : item->childItems()) {
                visit(child);
            }
        };
        QTRY_VERIFY((plainTexts.clear(), visit(popup->property("contentItem").value<QQuickItem*>()),
                     !plainTexts.isEmpty()));
        QCOMPARE(plainTexts, QStringList{hostile});
        saveScreenshot(w.window, "model-picker");
    }

    // Base URL and Model ID store on every keystroke; Return in the prompt editor is a line
    // break, elsewhere it is "Done".
    void keystrokesAndReturn() {
        SheetWindow w(false);
        AppState& state = w.state();
        state.setEngine(EngineType::cloud, std::nullopt);
        QVERIFY(w.open());
        saveScreenshot(w.window, "cloud");

        QQuickItem* baseURL = w.item("baseURLField");
        baseURL->forceActiveFocus();
        QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
        typeText(w.window, "ftp:");
        QCOMPARE(state.cloud().baseURLText(), QString("ftp:"));
        QCOMPARE(state.cloud().statusMessage(),
                 QString("Invalid Base URL (use http:// or https:// with a valid host)."));
        QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
        typeText(w.window, "http://127.0.0.1:9/v1");
        QCOMPARE(state.cloud().statusMessage(), QString());
        w.item("modelIdField")->forceActiveFocus();
        QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
        typeText(w.window, "gpt-x");
        QCOMPARE(state.cloud().modelIdText(), QString("gpt-x"));
        state.waitForPendingWrites();
        QCOMPARE(w.fixture.userDefaults()->stringValue(K::cloudModelId), std::optional<std::string>("gpt-x"));
        QCOMPARE(w.fixture.userDefaults()->stringValue(K::cloudBaseURL),
                 std::optional<std::string>("http://127.0.0.1:9/v1"));

        // Return in the key field saves the key (here in the fixture's store), not "Done".
        w.item("apiKeyField")->forceActiveFocus();
        typeText(w.window, "sk-x");
        QCOMPARE(state.cloud().apiKeyInput(), QString("sk-x"));
        QTest::keyClick(w.window, Qt::Key_Return);
        QVERIFY(w.viewState->isShowingPromptSettings());
        QTRY_COMPARE(state.cloud().statusMessage(), QString("API key saved to the system keyring for OpenAI."));
        QCOMPARE(w.fixture.credentials()->loadAPIKey("OpenAI"), std::optional<std::string>("sk-x"));

        QQuickItem* editor = w.item("systemPromptEditor");
        editor->forceActiveFocus();
        const QString before = state.customSystemPrompt();
        QTest::keyClick(w.window, Qt::Key_Return);
        QTest::keyClick(w.window, Qt::Key_Enter);
        QVERIFY(w.viewState->isShowingPromptSettings());
        QCOMPARE(state.customSystemPrompt().size(), before.size() + 2);
        QCOMPARE(state.customSystemPrompt().count('\n'), before.count('\n') + 2);

        // The button is below the fold: scrolled into view as the user would.
        auto* flickable = w.item("promptSettingsScroll")->property("contentItem").value<QQuickItem*>();
        QVERIFY(flickable);
        flickable->setProperty("contentY", flickable->property("contentHeight").toReal() -
                                               flickable->height());
        clickAtCentre(w.window, w.item("resetPromptButton"));
        QCOMPARE(state.customSystemPrompt(), before);
        QCOMPARE(editor->property("text").toString(), before);

        w.item("modelIdField")->forceActiveFocus();
        QTest::keyClick(w.window, Qt::Key_Return);
        QVERIFY(!w.viewState->isShowingPromptSettings());
        QTRY_VERIFY(!w.shown("promptSettingsContent"));

        // Escape closes it as well, and the header button opens it again.
        QVERIFY(w.open());
        QTest::keyClick(w.window, Qt::Key_Escape);
        QTRY_VERIFY(!w.viewState->isShowingPromptSettings());
        QVERIFY(w.open());
    }
};

VANTOREL_APP_TEST(PromptSettingsSheetTest)
#include "PromptSettingsSheetTest.moc"

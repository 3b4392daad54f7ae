// The onboarding sheet from the keyboard alone: on every step Tab goes round all of its
// controls in reading order, each with a name and a role for a screen reader; and the main
// road, from "Get Started →" through a model downloaded on the local step to the first Matter,
// is walked with key presses only.
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/setup/KeyboardWalk.h"
#include "tests/app/setup/SheetRig.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/LayoutShape.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using test::QmlHarness;

namespace {

// Drives the onboarding sheet in a real window with synthetic key events, then reads the focus,
// the controller and the application state to see what the keys did. A test opens the sheet
// through openSheet() and waits in atStep() before it acts on a step, because the sheet appears
// only after the event loop has run. The data-driven test moves the controller to its step
// directly and studies the Tab round there; the other two move by keys alone. A new rig for every
// test and data row keeps state from leaking between them.
QQuickItem* focused(QQuickWindow* window) {
    return window->activeFocusItem();
}

// Gives an empty string when nothing has the focus, so a comparison fails with both names printed.
QString focusedName(QQuickWindow* window) {
    return focused(window) ? focused(window)->objectName() : QString();
}

// Sends each character as the text of a key event, so no key code has to be found for it. The text
// goes to whatever holds the focus, so the field must be focused first.
void typeText(QQuickWindow* window, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

} // namespace

class OnboardingKeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SheetRig> m_rig;
    // Borrowed from the rig's open(): null until openSheet() and again after cleanup(). The
    // lookups below need it set.
    QQuickWindow* m_window = nullptr;

    // Looked up on each call, because the controller is not there until the sheet has been shown.
    // atStep() relies on the null result to keep waiting.
    OnboardingController* flow() const { return m_window->findChild<OnboardingController*>(); }
    QQuickItem* sheetContent() const {
        auto* sheet = m_window->findChild<QObject*>("onboardingSheet");
        return sheet ? sheet->property("contentItem").value<QQuickItem*>() : nullptr;
    }
    // Waits for the step number and for a shown primary button, since the controller can reach a
    // step before its controls are on screen. On timeout it returns false, so the caller's QVERIFY
    // reports the step.
    bool atStep(int step) const {
        return QTest::qWaitFor([&] {
            return flow() && flow()->currentStep() == step &&
                   QmlHarness::shownItem(m_window, "primaryButton");
        });
    }

    AppState& openSheet() {
        m_rig->app().fixture().userDefaults()->setString(SettingsKeys::activeOllamaModelTag,
                                                         "llama3:8b");
        m_window = m_rig->open();
        if (m_window) {
            m_rig->state().setIsShowingOnboarding(true);
        }
        return m_rig->state();
    }

private slots:
    void init() { m_rig = std::make_unique<test::SheetRig>(); }
    void cleanup() {
        m_rig.reset();
        m_window = nullptr;
    }

    // Step 5 has two rows because the engine choice decides what it shows. The names are a
    // minimum: the test also compares the whole Tab round with every interactive item found in the
    // sheet.
    void tabGoesRoundEveryControlOfTheStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<EngineChoice>("choice");
        QTest::addColumn<QStringList>("mustReach");
        QTest::newRow("1 welcome")
            << 1 << EngineChoice::local << QStringList{"skipButton", "primaryButton"};
        QTest::newRow("2 citations")
            << 2 << EngineChoice::local << QStringList{"demoCite1", "demoCite2", "backButton"};
        QTest::newRow("3 matter walls") << 3 << EngineChoice::local << QStringList{"backButton"};
        QTest::newRow("4 engine choice")
            << 4 << EngineChoice::local << QStringList{"localEngineCard", "cloudEngineCard"};
        QTest::newRow("5 local setup")
            << 5 << EngineChoice::local
            << QStringList{"modelRow_qwen3.5:2b", "modelRow_qwen3:14b", "precision_q4_K_M",
                           "precision_q8_0", "downloadButton"};
        QTest::newRow("5 cloud setup")
            << 5 << EngineChoice::cloud
            << QStringList{"providerPicker", "apiKeyField", "modelIdField", "maskingCheckBox",
                           "consentCheckBox"};
        QTest::newRow("6 first matter")
            << 6 << EngineChoice::local << QStringList{"firstMatterNameField"};
    }
    void tabGoesRoundEveryControlOfTheStep() {
        QFETCH(int, step);
        QFETCH(EngineChoice, choice);
        QFETCH(QStringList, mustReach);
        openSheet();
        QVERIFY(atStep(1));
        flow()->chooseEngine(choice);
        // The cloud step disables its primary button until consent is given, and Tab passes over
        // disabled controls. With consent given, that button belongs to the round as well.
        flow()->setAcknowledgeCloudExposure(true);
        // Runs no pass for step 1. For the others, each call must raise the step or the loop would
        // not end.
        while (flow()->currentStep() < step) {
            flow()->advanceOrFinish();
        }
        QVERIFY(atStep(step));
        QTRY_VERIFY(!QmlHarness::shownItem(m_window, "onboardingStepLoader")
                         ->property("item")
                         .isNull());

        // The controls are gathered twice, by searching the content and by pressing Tab. Equal
        // counts, with every found control in the round, mean that both hold the same set: nothing
        // is missed and nothing outside the sheet is visited.
        const QList<QQuickItem*> controls = test::interactiveItems(sheetContent());
        QStringList hidden;
        const QList<QQuickItem*> round = test::tabRound(m_window, &hidden);
        // The step scrolls to show the control that takes the focus.
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join("; ")));
        QCOMPARE(test::describeAll(round).size(), controls.size());
        for (QQuickItem* control : controls) {
            QVERIFY2(round.contains(control), qPrintable(test::describe(control) + " not reached; "
                                                         + test::describeAll(round).join(", ")));
        }
        // A name must occur exactly once, so a duplicate fails here as well as a control that is
        // absent or not reached.
        for (const QString& name : mustReach) {
            QVERIFY2(QmlHarness::items(sheetContent(), name).size() == 1 &&
                         round.contains(QmlHarness::items(sheetContent(), name).front()),
                     qPrintable(name));
        }
        const QString orderFault = test::readingOrderFault(round);
        QVERIFY2(orderFault.isEmpty(), qPrintable(orderFault));
        // The focus is drawn for the keyboard.
        for (QQuickItem* control : round) {
            // Qt Quick Controls show visual focus only for keyboard reasons such as Tab; plain
            // forceActiveFocus() would not bring up the focus mark.
            control->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY2(test::showsFocus(control), qPrintable(test::describe(control)));
        }
        const QStringList unnamed = test::unnamedControls(controls);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
    }

    // Every action of the main road by key presses alone: no click, no call into the sheet.
    void mainRoadByKeysAlone() {
        // The model "qwen3:14b" and the precision "q8_0" joined by a hyphen. The keys below must
        // choose both parts to arrive at this tag.
        const std::string tag = "qwen3:14b-q8_0";
        // The first list is what the server has before the pull, the second what it has
        // afterwards. The tag must be in the second for the card to become ready.
        m_rig->peers().setModels({"llama3:8b"}, {"llama3:8b", tag});
        m_rig->peers().setPullLines({"{\"status\":\"pulling manifest\"}",
                               "{\"status\":\"pulling 1234\",\"total\":100,\"completed\":100}",
                               "{\"status\":\"success\"}"});
        AppState& state = openSheet();
        // Kept from before the walk, to prove at the end that the Matter was renamed and not
        // replaced.
        const std::string matterId = state.activeMatterId().toStdString();

        QVERIFY(atStep(1));
        QTest::keyClick(m_window, Qt::Key_Return);

        QVERIFY(atStep(2));
        QVERIFY(test::tabTo(m_window, "demoCite2"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(flow()->demoCitationIndex(), 2);
        test::saveScreenshot(m_window, "onboarding-keys-2-citation-focused");
        // The focus is still on the citation, yet Return moves the sheet on: only Space activates
        // a citation.
        QTest::keyClick(m_window, Qt::Key_Return);

        QVERIFY(atStep(3));
        QTest::keyClick(m_window, Qt::Key_Return);

        // The cloud card and back: Space chooses the focused card, Return moves on.
        QVERIFY(atStep(4));
        QVERIFY(test::tabTo(m_window, "cloudEngineCard"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(flow()->engineChoice(), EngineChoice::cloud);
        QTest::keyClick(m_window, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusedName(m_window), QString("localEngineCard"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(flow()->engineChoice(), EngineChoice::local);
        test::saveScreenshot(m_window, "onboarding-keys-4-card-focused");
        QTest::keyClick(m_window, Qt::Key_Return);

        // Another model at the other precision, then Return downloads it instead of moving on.
        QVERIFY(atStep(5));
        QVERIFY(test::tabTo(m_window, "modelRow_qwen3:14b"));
        QTest::keyClick(m_window, Qt::Key_Space);
        // The chosen row keeps the focus, drawn.
        QCOMPARE(focusedName(m_window), QString("modelRow_qwen3:14b"));
        QVERIFY(test::showsFocus(focused(m_window)));
        test::saveScreenshot(m_window, "onboarding-keys-5-row-focused");
        QVERIFY(test::tabTo(m_window, "precision_q8_0"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(QString::fromStdString(flow()->selectedTag()), QString::fromStdString(tag));
        QTest::keyClick(m_window, Qt::Key_Return);
        // The step must not have changed: this Return was used up by the download.
        QCOMPARE(flow()->currentStep(), 5);
        // The run passes through the fake server and the event loop, so it gets 30 seconds instead
        // of the default five.
        QTRY_VERIFY_WITH_TIMEOUT(
            flow()->downloadCardState() == OnboardingController::DownloadCard::Ready, 30000);
        QVERIFY(!state.setup().isSettingUpOllama());
        test::saveScreenshot(m_window, "onboarding-keys-5-ready");
        // Ready: Return now moves on.
        QTest::keyClick(m_window, Qt::Key_Return);

        QVERIFY(atStep(6));
        QVERIFY(test::tabTo(m_window, "firstMatterNameField"));
        // Selects whatever the field holds, so the typed name replaces it instead of being added
        // to it.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(m_window, "Halvorsen Discovery");
        QTest::keyClick(m_window, Qt::Key_Return);

        QTRY_VERIFY(!state.isShowingOnboarding());
        QCOMPARE(state.activeMatterId().toStdString(), matterId);
        QCOMPARE(state.activeMatter().name, std::string("Halvorsen Discovery"));
        QCOMPARE(state.selectedEngine(), EngineType::ollama);
        QCOMPARE(state.activeOllamaModelTag().toStdString(), tag);
        QVERIFY(state.isStrictLocalMode());
    }

    // A focused push button takes Return for itself: "← Back" goes back, it does not go on.
    void returnPressesTheFocusedButton() {
        openSheet();
        QVERIFY(atStep(1));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(atStep(2));
        QVERIFY(test::tabTo(m_window, "backButton"));
        // If Return went to the primary button here, the sheet would reach step 3 and the wait for
        // step 1 would fail.
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(atStep(1));
        QVERIFY(test::tabTo(m_window, "skipButton"));
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(!m_rig->state().isShowingOnboarding());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
VANTOREL_APP_TEST(OnboardingKeyboardTest)
#include "OnboardingKeyboardTest.moc"

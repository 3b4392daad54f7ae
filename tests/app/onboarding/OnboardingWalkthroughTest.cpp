// The onboarding sheet over a real window, walked through with the mouse and the Return key:
// once on a fresh library to the only Matter renamed, once with a document imported to a new
// Matter that the window then shows. Each step is saved as a screenshot to look at.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QDir>
#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using test::QmlHarness;

namespace {

// Walks the sheet in a real window with mouse clicks and key events, then compares the application
// state with values noted before the sheet opened. The Sheet struct ties the state, the harness
// and the window together; open() must succeed before its other methods are used. At each step a
// test waits in atStep() until the progress bar is at rest, checks or changes something, and moves
// on. One path keeps the local engine and an empty Matter, the other takes the cloud engine with a
// document already imported.
QQuickItem* shown(QQuickWindow* window, const char* name) {
    return QmlHarness::shownItem(window, QString::fromLatin1(name));
}

// Clicks the item's centre in window coordinates: an unscaled 100 by 40 item at (20, 300) is
// clicked at (70, 320). The QVERIFY leaves only this helper, so after a null item the caller runs
// on with the failure recorded.
void click(QQuickWindow* window, QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// An item that is not shown reads as empty text, so waits and comparisons can use this while the
// sheet is still changing.
QString textOf(QQuickWindow* window, const char* name) {
    QQuickItem* item = shown(window, name);
    return item ? item->property("text").toString() : QString();
}

// Types into the focused field, one key event a character.
void replaceFieldText(QQuickWindow* window, QQuickItem* field, const QString& text) {
    // The click gives the field the focus; the keys that follow go to whatever has it. Ctrl+A then
    // lets the first character replace the old text.
    click(window, field);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

struct Sheet {
    AppState& state;
    QmlHarness harness;
    // Null until open() has run. The other methods use it without checking.
    QQuickWindow* window = nullptr;

    explicit Sheet(AppState& appState) : state(appState), harness(appState) {}

    bool open() {
        window = harness.scene().openWindow({});
        // The window must be exposed before the sheet is requested, since input and grabs need a
        // window that is on screen.
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            return false;
        }
        state.setIsShowingOnboarding(true);
        return QTest::qWaitFor([&] { return shown(window, "primaryButton") != nullptr; });
    }
    QString counter() const { return textOf(window, "stepCounter"); }
    OnboardingController* flow() const { return window->findChild<OnboardingController*>(); }
    QObject* popup() const { return window->findChild<QObject*>("onboardingSheet"); }
    // On the step, with the progress bar (and the height, which moves for a shorter time)
    // done moving.
    bool atStep(int step) const {
        // The fill is at least 24 wide: on a track of 600, a fraction of 0.5 asks for 300, while
        // 0.02 would give 12 and is raised to 24. Half a pixel of difference is allowed. The
        // controller is read only after the counter and both bar items were found.
        return QTest::qWaitFor([&] {
            QQuickItem* fill = shown(window, "progressFill");
            QQuickItem* track = shown(window, "progressTrack");
            return counter() == QStringLiteral("STEP %1 OF 6").arg(step) && fill && track &&
                   qAbs(fill->width() -
                        std::max(24.0, track->width() * flow()->progressFraction())) < 0.5;
        });
    }
    // The sheet has grown or shrunk to the height its step asks for.
    bool settledHeight() const {
        return popup()->property("height").toDouble() ==
               popup()->property("fittedHeight").toDouble();
    }
    // A screenshot for a person to look at (never part of the repository), taken once the
    // sheet has stopped moving: a grab lays out what was pending, which can move it again.
    void screenshot(const QString& name) const {
        QImage image;
        // Tries up to 20 times. A grab is kept only if the height is still settled after it;
        // otherwise the image is made null again, which keeps the loop going. If no try succeeds,
        // the null image fails the check below.
        for (int attempt = 0; attempt < 20 && image.isNull(); ++attempt) {
            QVERIFY(QTest::qWaitFor([&] { return settledHeight(); }));
            image = window->grabWindow();
            if (!settledHeight()) {
                image = QImage();
            }
        }
        const QString path =
            QDir::temp().filePath(QStringLiteral("vantorel-onboarding-") + name + ".png");
        QVERIFY(!image.isNull() && image.save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
    // The sheet keeps to its width and to the heights the step allows.
    bool sized() const {
        // The width must be exactly 650; the height may run from the step's target up to 740, both
        // included.
        const double height = popup()->property("height").toDouble();
        return popup()->property("width").toDouble() == 650 &&
               height >= flow()->targetSheetHeight() && height <= 740;
    }
    void primary() { click(window, shown(window, "primaryButton")); }
};

} // namespace

class OnboardingWalkthroughTest : public QObject {
    Q_OBJECT

private slots:
    // Takes the local path without downloading a model and finishes on a library whose single
    // Matter is empty, which must then be renamed in place.
    void localChoiceRenamesTheOnlyEmptyMatter() {
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        const std::string matterId = ss(state.activeMatterId());
        Sheet sheet(state);
        QVERIFY(sheet.open());
        // Noted so that the end can show the window still on the same session: a rename must not
        // open another one.
        const std::string windowSession = sheet.harness.scene().controller(0)->activeSessionId();

        QVERIFY(sheet.atStep(1));
        QVERIFY(sheet.sized());
        QVERIFY(!shown(sheet.window, "backButton"));
        QCOMPARE(textOf(sheet.window, "primaryButton"), QString("Get Started →"));
        sheet.screenshot("1-welcome");
        sheet.primary();

        QVERIFY(sheet.atStep(2));
        QCOMPARE(textOf(sheet.window, "sampleFileLabel"), QString("MSA_Scan.pdf (Tesseract OCR)"));
        click(sheet.window, shown(sheet.window, "demoCite2"));
        // Waits for the label to follow the click; the badge belongs to the same citation and is
        // then compared at once.
        QTRY_COMPARE(textOf(sheet.window, "sampleFileLabel"), QString("Side_Letter.docx"));
        QCOMPARE(textOf(sheet.window, "sampleLocationBadge"), QString("§ Footnote 4"));
        sheet.screenshot("2-citations");
        // Return presses the primary button.
        QTest::keyClick(sheet.window, Qt::Key_Return);

        QVERIFY(sheet.atStep(3));
        sheet.screenshot("3-matter-walls");
        sheet.primary();

        QVERIFY(sheet.atStep(4));
        sheet.screenshot("4-engine-local");
        sheet.primary();

        QVERIFY(sheet.atStep(5));
        QVERIFY(sheet.sized());
        QVERIFY(shown(sheet.window, "downloadButton"));
        QVERIFY(shown(sheet.window, "modelRow_qwen3:8b"));
        sheet.screenshot("5-local-setup");
        // No model has been downloaded, and the step can still be left.
        sheet.primary();

        QVERIFY(sheet.atStep(6));
        QVERIFY(!shown(sheet.window, "skipButton"));
        QCOMPARE(textOf(sheet.window, "primaryButton"), QString("Enter Vantorel →"));
        // The outer spaces are deliberate input: the Matter's name is later compared without them.
        replaceFieldText(sheet.window, shown(sheet.window, "firstMatterNameField"),
                         "  Halvorsen Discovery ");
        sheet.screenshot("6-first-matter-local");
        // Return in the name field finishes too.
        QTest::keyClick(sheet.window, Qt::Key_Return);

        QTRY_VERIFY(!state.isShowingOnboarding());
        // The state changes first and the popup leaves the screen afterwards, so this needs its
        // own wait.
        QTRY_VERIFY(!shown(sheet.window, "primaryButton"));
        // Still one Matter, with the id noted at the start: renamed, not added.
        QCOMPARE(state.matterList().size(), std::size_t(1));
        QCOMPARE(ss(state.activeMatterId()), matterId);
        QCOMPARE(state.activeMatter().name, std::string("Halvorsen Discovery"));
        QCOMPARE(sheet.harness.scene().controller(0)->activeSessionId(), windowSession);
        QCOMPARE(state.selectedEngine(), EngineType::ollama);
        QVERIFY(state.isStrictLocalMode());
    }

    void cloudChoiceWithDocumentsOpensANewMatterInTheWindow() {
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        // The import comes before the sheet opens, so the active Matter already holds a document
        // when onboarding finishes. That is what separates this path from the rename.
        QVERIFY(!test::importAndWait(state,
                                     {qs(test::corpusFile(test::corpus::jointFiling).string())})
                     .isEmpty());
        const std::string firstMatter = ss(state.activeMatterId());
        Sheet sheet(state);
        QVERIFY(sheet.open());

        for (int step = 1; step <= 3; ++step) {
            QVERIFY(sheet.atStep(step));
            sheet.primary();
        }
        QVERIFY(sheet.atStep(4));
        // The exposure warning appears in the callout only after this choice, hence the wait that
        // follows.
        click(sheet.window, shown(sheet.window, "cloudEngineCard"));
        QTRY_VERIFY(textOf(sheet.window, "calloutText").contains("Local Data Exposure Warning:"));
        sheet.screenshot("4-engine-cloud");
        sheet.primary();

        QVERIFY(sheet.atStep(5));
        // Without consent the button is disabled and a hint is shown; ticking the box reverses
        // both. No API key is typed, so consent alone opens the way.
        QVERIFY(!shown(sheet.window, "primaryButton")->isEnabled());
        QVERIFY(shown(sheet.window, "consentHint"));
        sheet.screenshot("5-cloud-setup");
        click(sheet.window, shown(sheet.window, "consentCheckBox"));
        QTRY_VERIFY(shown(sheet.window, "primaryButton")->isEnabled());
        QVERIFY(!shown(sheet.window, "consentHint"));
        sheet.primary();

        QVERIFY(sheet.atStep(6));
        replaceFieldText(sheet.window, shown(sheet.window, "firstMatterNameField"),
                         "Estate of Okafor");
        QCOMPARE(textOf(sheet.window, "tileValue"), QString("Cloud · OpenAI"));
        sheet.screenshot("6-first-matter-cloud");
        sheet.primary();

        QTRY_VERIFY(!state.isShowingOnboarding());
        // The first Matter is kept and a second one added, which must also be the active one.
        QCOMPARE(state.matterList().size(), std::size_t(2));
        QVERIFY(ss(state.activeMatterId()) != firstMatter);
        QCOMPARE(state.activeMatter().name, std::string("Estate of Okafor"));
        const auto sessions = state.sessions(ss(state.activeMatterId()));
        QCOMPARE(sessions.size(), std::size_t(1));
        // The new Matter has exactly one session, and the window must switch to it. The switch may
        // come after the sheet closes, so it is waited for.
        QTRY_COMPARE(sheet.harness.scene().controller(0)->activeSessionId(), sessions.front().id);
        QCOMPARE(state.selectedEngine(), EngineType::cloud);
        // The counterpart of the local path: finishing with the cloud engine leaves Strict Local
        // Mode off.
        QVERIFY(!state.isStrictLocalMode());
    }
};

VANTOREL_APP_TEST(OnboardingWalkthroughTest)
#include "OnboardingWalkthroughTest.moc"

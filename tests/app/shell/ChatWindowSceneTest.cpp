// The window group: the header's new-window button opens a second window on a new chat of the
// same Matter, each window keeps its own session, and a closed window is let go; a session
// has one window at most, and "New Chat Window" leaves every selection as it was. A window's
// title names its chat; a window made in slices is shown only once its columns are there, its
// first frame shows only its background, and the first window of a start shows the session it
// was asked for.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/shell/ChatWindowScene.h"
#include "KestrovaApp/shell/SlicedIncubation.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using test::QmlHarness;

namespace {

bool trigger(QQuickWindow* window, const char* action) {
    QObject* found = window->findChild<QObject*>(QString::fromLatin1(action));
    return found && QMetaObject::invokeMethod(found, "trigger");
}

} // namespace

class ChatWindowSceneTest : public QObject {
    Q_OBJECT

private slots:
    void newWindowShowsItsOwnNewChatAndClosesAlone() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        QmlHarness harness(state);
        ChatWindowScene& scene = harness.scene();
        QQuickWindow* first = scene.openWindow({});
        QVERIFY(first);
        QVERIFY(first->minimumWidth() >= 1020 && first->minimumHeight() >= 660);
        const std::string firstSession = scene.controller(0)->activeSessionId();
        const std::size_t sessions = state.sessionList().size();

        QVERIFY(QMetaObject::invokeMethod(QmlHarness::item(first, "newWindowButton"), "clicked"));

        QCOMPARE(scene.windowCount(), 2);
        MainWindowController* second = scene.controller(1);
        QCOMPARE(state.sessionList().size(), sessions + 1);
        QVERIFY(second->activeSessionId() != firstSession);
        QCOMPARE(second->activeSession()->title, std::string("New Chat"));
        QCOMPARE(second->activeMatterId(), scene.controller(0)->activeMatterId());
        QCOMPARE(scene.controller(0)->activeSessionId(), firstSession);

        scene.window(1)->close();
        QTRY_COMPARE(scene.windowCount(), 1);
        QCOMPARE(scene.controller(0)->activeSessionId(), firstSession);
    }

    void openingASessionWithAWindowRaisesThatWindow() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        QmlHarness harness(state);
        ChatWindowScene& scene = harness.scene();
        QQuickWindow* first = scene.openWindow({});
        QVERIFY(first);
        const QString firstSession = scene.controller(0)->activeSessionIdText();
        const QString other =
            state.createSession(QStringLiteral("Other"), QStringList{}, QString{}, false).id;

        QQuickWindow* second = scene.openWindow(other);
        QVERIFY(second && second != first);
        QCOMPARE(scene.openWindow(firstSession), first);
        QCOMPARE(scene.openWindow(other), second);
        QCOMPARE(scene.windowCount(), 2);
        // A window follows its session when the user switches it: the new one is then its.
        scene.controller(1)->switchToSession(firstSession);
        QCOMPARE(scene.openWindow(firstSession), first);
        QCOMPARE(scene.windowShowing(other), nullptr);
        QVERIFY(scene.openWindow(other) != second);
        QCOMPARE(scene.windowCount(), 3);

        // A closed window no longer holds its session; a window without one is always new.
        first->close();
        QTRY_COMPARE(scene.windowCount(), 2);
        QVERIFY(scene.windowShowing(firstSession) == scene.window(0));
        QVERIFY(scene.openWindow({}));
        QCOMPARE(scene.windowCount(), 3);
    }

    void newChatWindowLeavesEverySelectionAsItWas() {
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        QmlHarness harness(state);
        ChatWindowScene& scene = harness.scene();
        QQuickWindow* first = scene.openWindow({});
        QVERIFY(first);
        const QString document = test::importAndWait(
            state, {QString::fromStdString(test::corpusFile(test::corpus::jointFiling).string())});
        QVERIFY(!document.isEmpty());
        const QString firstSession = scene.controller(0)->activeSessionIdText();
        state.setDocuments({document}, firstSession);
        const auto selected = state.selectedSession();
        QVERIFY(selected);

        QVERIFY(trigger(first, "newChatWindowAction"));
        QVERIFY(trigger(first, "newChatWindowAction"));

        QCOMPARE(scene.windowCount(), 3);
        QStringList opened;
        for (int index : {1, 2}) {
            const auto session = scene.controller(index)->activeSession();
            QVERIFY(session);
            QCOMPARE(session->title, std::string("New Chat"));
            QVERIFY(session->documentIds.empty());
            QCOMPARE(session->matterId, state.activeMatterId().toStdString());
            opened.append(QString::fromStdString(session->id));
        }
        QVERIFY(opened[0] != opened[1] && !opened.contains(firstSession));
        QCOMPARE(scene.controller(0)->activeSessionIdText(), firstSession);
        QCOMPARE(state.selectedSession()->id, selected->id);
    }

    // The title follows the chat's automatic title after its first question, and a switch.
    void titleNamesTheChat() {
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        const QString asked = scripted.sessionId();
        const QString other =
            QString::fromStdString(state.createSession("Lease review", {}, std::nullopt, false).id);
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(asked);
        QVERIFY(window);
        MainWindowController* controller = harness.scene().controller(0);
        const QString before = QString::fromStdString(controller->activeSession()->title);
        QCOMPARE(window->title(), before + " - Vantorel");

        QSignalSpy ended(&state, &AppState::chatRunEnded);
        controller->setInputText("Who signs the joint filing?");
        controller->submitMessage();
        QVERIFY(test::waitForArgument(ended, asked));
        const QString titled = QString::fromStdString(controller->activeSession()->title);
        QVERIFY(titled != before);
        QTRY_COMPARE(window->title(), titled + " - Vantorel");

        controller->switchToSession(other);
        QTRY_COMPARE(window->title(), QString("Lease review - Vantorel"));
    }

    // With an engine that makes objects in slices, the window exists at once but is shown only
    // when its columns are made; opening its session meanwhile gives the same window.
    // The first window of a start, made once its QML has loaded in the background: on the
    // session asked for, or on one of its own when none is named, shown and brought forward.
    void firstWindowOfAStartShowsTheSessionAskedFor_data() {
        QTest::addColumn<bool>("named");
        QTest::newRow("a session named") << true;
        QTest::newRow("none named") << false;
    }
    void firstWindowOfAStartShowsTheSessionAskedFor() {
        QFETCH(bool, named);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        const QString asked =
            state.createSession(QStringLiteral("Asked"), QStringList{}, QString{}, false).id;
        state.createSession(QStringLiteral("Newer"), QStringList{}, QString{}, false);
        QmlHarness harness(state);
        SlicedIncubation::install(harness.engine());
        ChatWindowScene& scene = harness.scene();
        QSignalSpy shown(&scene, &ChatWindowScene::windowShown);
        QSignalSpy failed(&scene, &ChatWindowScene::windowFailed);

        scene.openWindowWhenLoaded(named ? asked : QString());
        QVERIFY(shown.wait(20000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(scene.windowCount(), 1);
        QVERIFY(scene.window(0)->isVisible());
        const QString showing = scene.controller(0)->activeSessionIdText();
        QVERIFY(!showing.isEmpty());
        if (named) {
            QCOMPARE(showing, asked);
        }
        QCOMPARE(scene.windowShowing(showing), scene.window(0));
        QVERIFY(QmlHarness::isShown(QmlHarness::item(scene.window(0), "inputField")));
    }

    void windowMadeInSlicesShowsWhenItsColumnsAreThere() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        QmlHarness harness(state);
        SlicedIncubation::install(harness.engine());
        ChatWindowScene& scene = harness.scene();
        QSignalSpy shown(&scene, &ChatWindowScene::windowShown);
        QQuickWindow* window = scene.openWindow({});
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QVERIFY(!QmlHarness::item(window, "columns"));
        const QString session = scene.controller(0)->activeSessionIdText();
        QCOMPARE(scene.openWindow(session), window);
        QCOMPARE(scene.windowCount(), 1);

        QVERIFY(shown.wait(20000));
        QVERIFY(window->isVisible());
        QVERIFY(QmlHarness::isShown(QmlHarness::item(window, "inputField")));
        QVERIFY(QmlHarness::isShown(QmlHarness::item(window, "sidebar")));
    }

    // The first frame holds the main thread until it is drawn: it shows only the window's
    // background colour, and the whole window comes in the next frame.
    void firstFrameShowsTheBackgroundThenTheWholeWindow() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window && window->isVisible());
        QQuickItem* root = window->contentItem();
        QCOMPARE(root->opacity(), 0.0);
        // Transparent, not hidden: focus and input reach the items from the start.
        QVERIFY(QmlHarness::isShown(QmlHarness::item(window, "inputField")));

        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        QVERIFY(swapped.wait(20000));
        QTRY_COMPARE(root->opacity(), 1.0);
        const QImage shot = window->grabWindow();
        const QRgb corner = shot.pixel(0, shot.height() - 1);
        int others = 0;
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4) {
                others += shot.pixel(x, y) != corner ? 1 : 0;
            }
        }
        QVERIFY2(others > 100, "the content was not drawn");
    }
};

VANTOREL_APP_TEST(ChatWindowSceneTest)
#include "ChatWindowSceneTest.moc"

// The window group: the header's new-window button opens a second window on a new chat of the
// same Matter, each window keeps its own session, and a closed window is let go.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/shell/ChatWindowScene.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using test::QmlHarness;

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
};

VANTOREL_APP_TEST(ChatWindowSceneTest)
#include "ChatWindowSceneTest.moc"

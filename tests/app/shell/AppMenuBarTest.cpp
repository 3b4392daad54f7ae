// A chat window's own menu bar through its keyboard shortcuts, typed while the question field
// has the focus: Ctrl+N opens a new chat window, Ctrl+Alt+S hides and shows the sidebar and
// Ctrl+W closes the window.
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

class AppMenuBarTest : public QObject {
    Q_OBJECT

private slots:
    void shortcutsWorkWhileTyping() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        QmlHarness harness(state);
        ChatWindowScene& scene = harness.scene();
        QQuickWindow* window = scene.openWindow({});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem* field = QmlHarness::item(window, "inputField");
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        const QString firstSession = scene.controller(0)->activeSessionIdText();

        QObject* toggle = window->findChild<QObject*>("toggleSidebarAction");
        QVERIFY(toggle);
        QCOMPARE(toggle->property("text").toString(), QString("Hide Sidebar"));
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(!QmlHarness::isShown(QmlHarness::item(window, "sidebar")));
        QCOMPARE(toggle->property("text").toString(), QString("Show Sidebar"));
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(QmlHarness::isShown(QmlHarness::item(window, "sidebar")));

        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(scene.windowCount(), 2);
        QCOMPARE(scene.controller(1)->activeSession()->title, std::string("New Chat"));
        QCOMPARE(scene.controller(0)->activeSessionIdText(), firstSession);

        QQuickWindow* second = scene.window(1);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(scene.windowCount(), 1);
        QCOMPARE(scene.window(0), window);
    }
};

VANTOREL_APP_TEST(AppMenuBarTest)
#include "AppMenuBarTest.moc"

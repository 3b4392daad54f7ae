// A chat window's own menu bar through its keyboard shortcuts, typed while the question field
// has the focus: Ctrl+N opens a new chat window, Ctrl+Alt+S hides and shows the sidebar and
// Ctrl+W closes the window. Escape closes a menu and leaves no title highlighted; the welcome
// tour never opens over another sheet.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/shell/ChatWindowScene.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QQuickWindow>
#include <QScopeGuard>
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

    // A menu opened with a click and closed with Escape leaves no menu-bar item highlighted
    // once the pointer has left it, and the pointer passing over the next title opens nothing;
    // opened from the keyboard, Escape leaves no highlight either.
    void escapeLeavesNoMenuHighlighted() {
        // Controls follow the pointer as on a desktop (offscreen they ignore it by default).
        qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
        const auto restore = qScopeGuard([] { qunsetenv("QT_QUICK_CONTROLS_HOVER_ENABLED"); });
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* bar = window->property("menuBar").value<QObject*>();
        QVERIFY(bar);
        const char* names[] = {"fileMenu", "editMenu", "viewMenu", "helpMenu"};
        QCOMPARE(bar->property("count").toInt(), 4);
        for (int index = 0; index < 4; ++index) {
            const char* name = names[index];
            QQuickItem* item = nullptr;
            QVERIFY(QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                                              Q_ARG(int, index)));
            QObject* menu = item ? item->property("menu").value<QObject*>() : nullptr;
            QVERIFY2(menu && menu->objectName() == QLatin1String(name), name);
            const QPoint centre =
                item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mouseMove(window, centre);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
            QTRY_VERIFY2(menu->property("opened").toBool(), name);
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY2(!menu->property("visible").toBool(), name);
            QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
            QTRY_VERIFY2(!item->property("highlighted").toBool(), name);
            if (index > 0) {
                QQuickItem* previous = nullptr;
                QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, previous),
                                          Q_ARG(int, index - 1));
                QTest::mouseMove(window, previous->mapToScene(QPointF(4, 4)).toPoint());
                QTRY_VERIFY2(previous->property("highlighted").toBool(), name);
                QVERIFY2(!previous->property("menu").value<QObject*>()->property("visible").toBool(),
                         name);
                QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
                QTRY_VERIFY2(!previous->property("highlighted").toBool(), name);
            }
        }

        QObject* help = window->findChild<QObject*>("helpMenu");
        QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(help->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!help->property("visible").toBool());
        for (int index = 0; index < 4; ++index) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                                      Q_ARG(int, index));
            QVERIFY(!item->property("highlighted").toBool());
        }
    }

    // "Welcome Tour..." while the setup wizard or the information sheet shows opens nothing
    // over it; with no sheet showing it opens the tour.
    void welcomeTourOpensOnlyWhenNoSheetShows() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The menu's items are made when it first opens.
        QObject* help = window->findChild<QObject*>("helpMenu");
        QVERIFY(help && !window->findChild<QObject*>("welcomeTourItem"));
        QVERIFY(QMetaObject::invokeMethod(help, "open"));
        QObject* tour = window->findChild<QObject*>("welcomeTourItem");
        QVERIFY(tour);
        QVERIFY(QMetaObject::invokeMethod(help, "close"));
        const auto onboardingSheet = [&] { return window->findChild<QObject*>("onboardingSheet"); };

        struct Case {
            const char* name;
            void (*show)(AppState&);
            void (*close)(AppState&);
        };
        const Case cases[] = {
            {"setup wizard", [](AppState& s) { s.setIsShowingSetupWizard(true); },
             [](AppState& s) { s.setIsShowingSetupWizard(false); }},
            {"information sheet",
             [](AppState& s) { s.setActiveCommercialSheet(CommercialSheetTab::privacy); },
             [](AppState& s) { s.setActiveCommercialSheet(std::nullopt); }},
        };
        for (const Case& c : cases) {
            c.show(state);
            QVERIFY(QMetaObject::invokeMethod(tour, "triggered"));
            QCoreApplication::processEvents();
            QVERIFY2(!state.isShowingOnboarding(), c.name);
            QVERIFY2(!onboardingSheet(), c.name);
            c.close(state);
        }

        QVERIFY(QMetaObject::invokeMethod(tour, "triggered"));
        QVERIFY(state.isShowingOnboarding());
        QTRY_VERIFY(onboardingSheet());
    }
};

VANTOREL_APP_TEST(AppMenuBarTest)
#include "AppMenuBarTest.moc"

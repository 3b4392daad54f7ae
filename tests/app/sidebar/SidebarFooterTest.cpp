// The sidebar's status line at the window's default sidebar width: the memory line is shown
// whole beside "Local Mode: OFF", the widest state of the indicator, for a large machine too.
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QQuickWindow>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

class SidebarFooterTest : public QObject {
    Q_OBJECT

private slots:
    void memoryLineIsShownWhole_data() {
        QTest::addColumn<qulonglong>("gigabytes");
        QTest::addColumn<bool>("strictLocal");
        QTest::newRow("24 GB, Local Mode off") << qulonglong(24) << false;
        QTest::newRow("128 GB, Local Mode off") << qulonglong(128) << false;
        QTest::newRow("24 GB, Local Mode on") << qulonglong(24) << true;
    }
    void memoryLineIsShownWhole() {
        QFETCH(qulonglong, gigabytes);
        QFETCH(bool, strictLocal);
        ScriptedAppState scripted;
        scripted.fixture().environment().physicalMemoryBytes = gigabytes << 30;
        AppState& state = scripted.build();
        state.setStrictLocalMode(strictLocal);
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(scripted.sessionId());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem* sidebar = QmlHarness::item(window, "sidebar");
        QQuickItem* line = QmlHarness::item(window, "memoryLine");
        QVERIFY(sidebar && line);
        // The window's first layout: the sidebar at its preferred width.
        QTRY_COMPARE(sidebar->width(), 265.0);
        const QString expected = QString::number(gigabytes) + " GB RAM";
        QTRY_COMPARE(line->property("text").toString(), expected);
        QVERIFY2(!line->property("truncated").toBool(), qPrintable(expected + " is cut"));
        // Drawn inside the sidebar, clear of the indicator and the information button.
        const QRectF box = line->mapRectToItem(sidebar, line->boundingRect());
        QVERIFY(box.right() <= sidebar->width());
        for (const char* neighbour : {"strictLocalModeButton", "informationButton"}) {
            QQuickItem* item = QmlHarness::item(window, neighbour);
            QVERIFY(item);
            QVERIFY2(!item->mapRectToItem(sidebar, item->boundingRect()).intersects(box),
                     neighbour);
        }
        saveScreenshot(
            window,
            QStringLiteral("sidebar-footer-%1-%2").arg(gigabytes).arg(strictLocal ? "on" : "off"));
    }
};

VANTOREL_APP_TEST(SidebarFooterTest)
#include "SidebarFooterTest.moc"

// What keeps a window from drawing frames nobody needs: the busy indicators turn by one shared
// beat, in steps, only while they run and are shown, the clock stopping with the last of them,
// so a window with one turning draws a frame a step instead of one for every frame the display
// could show; the question field's caret blinks on that beat, so while an answer streams its
// blink is drawn with the new text; and the reasoning block follows its streaming text without
// an animation a piece.
#include "KestrovaApp/controls/DisplayBeat.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

using namespace vantorel;
using test::QmlHarness;

namespace {

// A window with two indicators, both running, the second hidden.
const QByteArray kWindow = R"(
import QtQuick
import Vantorel.Controls
Window {
    width: 200
    height: 100
    visible: true
    readonly property QtObject clock: BusyIndicatorClock
    Row {
        LowRateBusyIndicator { objectName: "first"; running: true }
        LowRateBusyIndicator { objectName: "second"; running: true; visible: false }
    }
}
)";

std::unique_ptr<QQuickWindow> makeWindow(QmlHarness& harness) {
    QQmlComponent component(&harness.engine());
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/BusyIndicatorTestWindow.qml")));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
    }
    return std::unique_ptr<QQuickWindow>(window);
}

int turning(QQuickWindow* window) {
    return window->property("clock").value<QObject*>()->property("turning").toInt();
}

bool clockBeats() {
    return DisplayBeat::instance().isRunning();
}

} // namespace

class FrameSparingTest : public QObject {
    Q_OBJECT

private slots:
    void onlyRunningShownIndicatorsKeepTheClockBeating() {
        test::ScriptedAppState scripted;
        QmlHarness harness(scripted.build());
        auto window = makeWindow(harness);
        QVERIFY(window);
        QQuickItem* first = QmlHarness::item(window.get(), "first");
        QQuickItem* second = QmlHarness::item(window.get(), "second");
        QCOMPARE(turning(window.get()), 1);
        QVERIFY(clockBeats());

        // Each beat turns the shown one by an eighth; the hidden one stays still.
        QObject* clock = window->property("clock").value<QObject*>();
        QSignalSpy steps(clock, SIGNAL(stepChanged()));
        QVERIFY(steps.wait(5000));
        const int step = clock->property("step").toInt();
        QCOMPARE(first->property("contentItem").value<QQuickItem*>()->rotation(), step * 45.0);
        QCOMPARE(second->property("contentItem").value<QQuickItem*>()->rotation(), 0.0);

        second->setVisible(true);
        QCOMPARE(turning(window.get()), 2);
        first->setProperty("running", false);
        second->setVisible(false);
        QCOMPARE(turning(window.get()), 0);
        QVERIFY(!clockBeats());

        // Hidden with its window, then destroyed while turning: each leaves the count once.
        first->setProperty("running", true);
        window->hide();
        QCOMPARE(turning(window.get()), 1);
        second->setVisible(true);
        QCOMPARE(turning(window.get()), 2);
        QObject* keptClock = clock;
        window.reset();
        QCOMPARE(keptClock->property("turning").toInt(), 0);
    }

    void aTurningIndicatorDrawsAFrameAStep() {
        test::ScriptedAppState scripted;
        QmlHarness harness(scripted.build());
        auto window = makeWindow(harness);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        std::atomic<int> frames{0};
        connect(
            window.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; },
            Qt::DirectConnection);
        QObject* clock = window->property("clock").value<QObject*>();
        QSignalSpy steps(clock, SIGNAL(stepChanged()));
        QVERIFY(steps.wait(5000));
        frames = 0;
        steps.clear();
        QTRY_VERIFY_WITH_TIMEOUT(steps.count() >= 8, 20000);
        // A frame for each step, and one that may have been on its way when counting began.
        QVERIFY2(frames <= steps.count() + 1,
                 qPrintable(QString("%1 frames in %2 steps").arg(frames).arg(steps.count())));
    }

    void theQuestionFieldsCaretBlinksOnTheBeat() {
        test::ScriptedAppState scripted;
        QmlHarness harness(scripted.build());
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem* field = QmlHarness::item(window, "inputField");
        field->forceActiveFocus();
        QTRY_VERIFY(field->property("cursorVisible").toBool());
        QQuickItem* caret = QmlHarness::item(field, "blinkingCaret");
        QVERIFY(caret);
        DisplayBeat& beat = DisplayBeat::instance();
        QVERIFY(beat.caretsBlinking());
        QVERIFY(caret->isVisible());

        // It blinks on the beat's blink, and shows again at once when the user types.
        QSignalSpy blinks(&beat, &DisplayBeat::caretShownChanged);
        QVERIFY(blinks.wait(5000));
        QVERIFY(!caret->isVisible());
        QTest::keyClick(window, Qt::Key_A);
        QCOMPARE(field->property("text").toString(), QStringLiteral("a"));
        QVERIFY(caret->isVisible());

        // Without the keys the field shows no caret and no longer blinks.
        field->setFocus(false);
        QTRY_VERIFY(!field->property("cursorVisible").toBool());
        QVERIFY(!caret->isVisible());
        QVERIFY(!beat.caretsBlinking());
    }

    void streamingReasoningGrowsWithoutAnAnimationAPiece() {
        test::ScriptedAppState scripted;
        QmlHarness harness(scripted.build());
        QQuickWindow window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::unique_ptr<QObject> made(harness.create(
            "ThinkingDisclosure.qml", {{"isActivelyThinking", true}}, window.contentItem()));
        auto* disclosure = qobject_cast<QQuickItem*>(made.get());
        QVERIFY(disclosure);
        disclosure->setWidth(500);
        QQuickItem* scroll = QmlHarness::item(disclosure, "thinkingScroll");

        // Each piece of reasoning that adds a line: once the text has taken it, the block
        // stands at its new height (an animation would still be on its way).
        QString text;
        for (int line = 0; line < 4; ++line) {
            const qreal before = scroll->height();
            text += QStringLiteral("A line of reasoning about the notice clause.\n");
            disclosure->setProperty("thinkingText", text);
            QTRY_VERIFY(scroll->height() > before);
            QCOMPARE(disclosure->implicitHeight(), scroll->y() + scroll->height() + 10);
        }
    }
};

VANTOREL_APP_TEST(FrameSparingTest)
#include "FrameSparingTest.moc"

// The display beat: it runs only while work holds it or indicators turn, and steps only for
// indicators.
#include "KestrovaApp/controls/DisplayBeat.h"

#include "tests/app/support/AppTestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

class DisplayBeatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldWorkGetsABeatAndIndicatorsGetSteps() {
        DisplayBeat& beat = DisplayBeat::instance();
        QSignalSpy beats(&beat, &DisplayBeat::beat);
        QSignalSpy steps(&beat, &DisplayBeat::stepChanged);

        // Not running, a change has no beat to take along.
        beat.alongside();
        QCOMPARE(beats.size(), 0);

        // Work alone gets its beat, and the indicators' step stays where it was.
        beat.hold();
        QVERIFY(beats.wait(10000));
        beat.release();
        QCOMPARE(steps.size(), 0);
        QVERIFY(!beat.isRunning());

        // Turning indicators step in eighth turns, one after another.
        const int before = beat.step();
        beat.addTurningIndicators(2);
        QVERIFY(steps.wait(10000));
        QCOMPARE(beat.step(), (before + 1) % 8);
        QTRY_COMPARE(beat.step(), (before + 2) % 8);
        beat.addTurningIndicators(-2);
        QVERIFY(!beat.indicatorsTurning());
        QVERIFY(!beat.isRunning());
    }
};

VANTOREL_APP_TEST(DisplayBeatTest)
#include "DisplayBeatTest.moc"

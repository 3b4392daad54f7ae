// The display beat's rule, on a clock the test gives: what is due goes into the frame of a change
// drawn anyway; while changes come nothing goes alone between them; once they stop, the beat
// and the caret's blink go on alone at their own rate.
#include "KestrovaApp/controls/BeatSchedule.h"

#include "tests/app/support/AppTestMain.h"

#include <QTest>

#include <optional>
#include <vector>

using namespace vantorel;

namespace {

// One moment of a story: a change drawn anyway or the schedule's timer, at a time, and what is
// taken then.
struct Moment {
    enum Kind { Change, Timer } kind;
    std::int64_t at;
    bool beat;
    bool caretFlip;
};

void play(BeatSchedule& schedule, const std::vector<Moment>& story) {
    for (const Moment& moment : story) {
        const auto taken =
            moment.kind == Moment::Change ? schedule.change(moment.at) : schedule.timer(moment.at);
        const QByteArray where = QByteArray::number(qint64(moment.at));
        QVERIFY2(taken.beat == moment.beat, where.constData());
        QVERIFY2(taken.caretFlip == moment.caretFlip, where.constData());
    }
}

} // namespace

class BeatScheduleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dueWorkWaitsForChangesWhileTheyCome() {
        BeatSchedule schedule;
        schedule.setBeatWanted(true, 0);
        // Nothing has changed yet: the beat at 125 goes alone, a little past its time.
        QCOMPARE(schedule.nextTimer(), std::optional<std::int64_t>(185));
        play(schedule, {
                           {Moment::Change, 50, false, false}, // too early for the beat at 125
                           {Moment::Change, 70, true, false},  // within reach of it
                           {Moment::Change, 130, false, false},
                           {Moment::Change, 190, true, false}, // the beat at 250
                       });
        // Past the beat at 375 the timer only looks whether changes stopped.
        QCOMPARE(schedule.nextTimer(), std::optional<std::int64_t>(190 + BeatSchedule::quiet));
        play(schedule, {
                           {Moment::Timer, 435, false, false}, // changes may still come
                           {Moment::Timer, 690, true, false},  // they stopped: the beat alone
                       });
        // A beat far behind its time counts on from now, without a burst of catching up.
        QCOMPARE(schedule.nextTimer(), std::optional<std::int64_t>(690 + 125 + 60));
        play(schedule, {
                           {Moment::Timer, 700, false, false},
                           {Moment::Timer, 875, true, false},
                       });
        schedule.setBeatWanted(false, 900);
        QCOMPARE(schedule.nextTimer(), std::nullopt);
        QCOMPARE(schedule.change(1000).beat, false);
    }

    void caretBlinksAloneAndWithChanges() {
        BeatSchedule schedule;
        schedule.setCaretBlinking(500, 0);
        QCOMPARE(schedule.nextTimer(), std::optional<std::int64_t>(560));
        play(schedule, {
                           {Moment::Timer, 560, false, true}, // hidden at 500
                           {Moment::Change, 900, false, false},
                           {Moment::Change, 950, false, true},  // shown at 1000, with the change
                           {Moment::Timer, 1445, false, false}, // due, but changes may still come
                       });
        // Typing keeps the caret shown for a whole half flash.
        schedule.restartCaret(1600);
        play(schedule, {
                           {Moment::Timer, 2000, false, false},
                           {Moment::Timer, 2160, false, true},
                       });
        // With the beat running, a blink due near a beat goes into the same frame.
        schedule.setBeatWanted(true, 2200);
        play(schedule, {
                           {Moment::Change, 2600, true, true},
                           {Moment::Change, 2700, true, false},
                       });
        // A flash time of nothing: a caret that never blinks, and no timer for it.
        schedule.setBeatWanted(false, 2800);
        schedule.setCaretBlinking(0, 2800);
        QCOMPARE(schedule.nextTimer(), std::nullopt);
        QCOMPARE(schedule.change(5000).caretFlip, false);
    }
};

VANTOREL_APP_TEST(BeatScheduleTest)
#include "BeatScheduleTest.moc"

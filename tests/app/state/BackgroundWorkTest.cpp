// Work sent to a worker comes back on the main thread only while its receiver lives and, for a
// request of a series, only while no newer request was made; on a serial queue it keeps order.
#include "KestrovaApp/state/BackgroundWork.h"
#include "tests/app/support/AppTestMain.h"

#include "KestrovaEngine/platform/SerialQueue.h"

#include <QTest>
#include <QThread>

#include <future>
#include <memory>
#include <vector>

using namespace vantorel;

namespace {

class Receiver : public QObject {
public:
    std::vector<int> delivered;
    QThread* deliveredOn = nullptr;
    RequestSeries loads;
};

// A job for the serial queue that waits until the test lets it go on.
struct Gate {
    std::shared_ptr<std::promise<void>> open = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = open->get_future().share();
};

} // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deliversTheResultOnTheMainThread_data() {
        QTest::addColumn<bool>("onSerialQueue");
        QTest::newRow("global pool") << false;
        QTest::newRow("serial queue") << true;
    }
    void deliversTheResultOnTheMainThread() {
        QFETCH(bool, onSerialQueue);
        kestrova::SerialQueue queue("test.background");
        const Worker worker = onSerialQueue ? Worker::serial(queue) : Worker::pool();
        Receiver receiver;
        QThread* workedOn = nullptr;
        runInBackground(
            worker, whileAlive(&receiver),
            [&workedOn] {
                workedOn = QThread::currentThread();
                return 7;
            },
            [](Receiver& r, int value) {
                r.delivered.push_back(value);
                r.deliveredOn = QThread::currentThread();
            });
        bool voidDelivered = false;
        runInBackground(
            worker, whileAlive(&receiver), [] {},
            [&voidDelivered](Receiver&) { voidDelivered = true; });
        QTRY_VERIFY(voidDelivered && !receiver.delivered.empty());
        QCOMPARE(receiver.delivered, std::vector<int>{7});
        QCOMPARE(receiver.deliveredOn, QThread::currentThread());
        QVERIFY(workedOn != QThread::currentThread());
    }

    // The serial queue posts in the order it runs, so a delivery that arrives proves every
    // earlier one has been decided.
    void dropsTheResultOfADestroyedReceiver() {
        kestrova::SerialQueue queue("test.background");
        Gate gate;
        auto gone = std::make_unique<Receiver>();
        bool goneDelivered = false;
        runInBackground(
            Worker::serial(queue), whileAlive(gone.get()),
            [opened = gate.opened] {
                opened.wait();
                return 1;
            },
            [&goneDelivered](Receiver&, int) { goneDelivered = true; });
        Receiver alive;
        runInBackground(
            Worker::serial(queue), whileAlive(&alive), [] { return 2; },
            [](Receiver& r, int value) { r.delivered.push_back(value); });
        gone.reset();
        gate.open->set_value();
        QTRY_COMPARE(alive.delivered, std::vector<int>{2});
        QVERIFY(!goneDelivered);
    }

    void deliversOnlyTheNewestRequestOfASeries_data() {
        QTest::addColumn<bool>("supersededWithoutNewRequest");
        QTest::newRow("a newer request") << false;
        QTest::newRow("superseded, then a new request") << true;
    }
    void deliversOnlyTheNewestRequestOfASeries() {
        QFETCH(bool, supersededWithoutNewRequest);
        kestrova::SerialQueue queue("test.background");
        Receiver receiver;
        Gate gate;
        const auto deliver = [](Receiver& r, int value) { r.delivered.push_back(value); };
        runInBackground(
            Worker::serial(queue), whileNewest(&receiver, receiver.loads),
            [opened = gate.opened] {
                opened.wait();
                return 1;
            },
            deliver);
        if (supersededWithoutNewRequest) {
            receiver.loads.supersede();
        }
        // A request that took its number first and runs later counts by that number.
        const RequestSeries::Number second = receiver.loads.next();
        runInBackground(
            Worker::serial(queue), whileNewest(&receiver, receiver.loads, second), [] { return 2; },
            deliver);
        gate.open->set_value();
        QTRY_COMPARE(receiver.delivered, std::vector<int>{2});

        // Superseded while it runs: dropped as well.
        Gate late;
        runInBackground(
            Worker::serial(queue), whileNewest(&receiver, receiver.loads),
            [opened = late.opened] {
                opened.wait();
                return 3;
            },
            deliver);
        receiver.loads.supersede();
        late.open->set_value();
        bool marker = false;
        runInBackground(
            Worker::serial(queue), whileAlive(&receiver), [] {},
            [&marker](Receiver&) { marker = true; });
        QTRY_VERIFY(marker);
        QCOMPARE(receiver.delivered, std::vector<int>{2});
    }
};

VANTOREL_APP_TEST(BackgroundWorkTest)
#include "BackgroundWorkTest.moc"

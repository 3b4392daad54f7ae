// The retry offers alone: an answer offered again becomes the youngest, so the oldest offer is
// the one that goes at the limit; offers go with what their requests carry.
#include "KestrovaApp/state/RetryOffers.h"
#include "tests/app/support/AppTestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

PendingPreflightRequest request(const std::string& sessionId) {
    PendingPreflightRequest made;
    made.sessionId = sessionId;
    made.retry = OutputLimitRetry{"earlier", 1024};
    return made;
}

} // namespace

class RetryOffersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anAnswerOfferedAgainBecomesTheYoungest() {
        RetryOffers offers;
        offers.offer("a", 2048, request("s1"));
        for (int i = 0; i < int(RetryOffers::offerLimit) - 1; ++i) {
            offers.offer("m" + std::to_string(i), 2048, request("s1"));
        }
        offers.offer("a", 4096, request("s1"));
        offers.offer("late", 2048, request("s1"));
        QCOMPARE(offers.messageIds().size(), qsizetype(RetryOffers::offerLimit));
        QVERIFY(!offers.isRetryable("m0"));
        QCOMPARE(offers.messageIds().back(), QString("late"));
        QCOMPARE(offers.usedMaxTokens("a"), std::optional<int>(4096));
        // The kept request is the one run, without what an earlier retry of it carried.
        QVERIFY(offers.request("a") && !offers.request("a")->retry);
    }

    void offersGoWithTheirRequests() {
        RetryOffers offers;
        offers.offer("a", 2048, request("s1"));
        offers.offer("b", 2048, request("s2"));
        offers.offer("c", RetryOffers::largestOfferedLimit + 1, request("s2"));
        QCOMPARE(offers.messageIds(), QStringList({"a", "b"}));
        QSignalSpy changed(&offers, &RetryOffers::changed);
        offers.withdrawWhere([](const PendingPreflightRequest& r) { return r.sessionId == "s2"; });
        offers.withdraw("unknown");
        QCOMPARE(offers.messageIds(), QStringList({"a"}));
        QCOMPARE(changed.count(), 1);
    }
};

VANTOREL_APP_TEST(RetryOffersTest)
#include "RetryOffersTest.moc"

// What a click on an answer's link does, judged on the link's text as written.
#include "KestrovaApp/viewer/AnswerLinkRouter.h"
#include "tests/app/support/AppTestMain.h"

#include <QTest>

using vantorel::AnswerLinkRoute;
using Action = vantorel::AnswerLinkRoute::Action;

// Lets the nested enum travel in a QVariant, which the data table's columns need.
Q_DECLARE_METATYPE(vantorel::AnswerLinkRoute::Action)

class AnswerLinkRouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The number is a filler 0 in rows that are not citations; routes() compares it only for
    // selectCitation.
    void routes_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<Action>("action");
        QTest::addColumn<qlonglong>("number"); // for a citation
        const auto cite = Action::selectCitation;
        const auto open = Action::openExternally;
        const auto none = Action::ignore;
        QTest::newRow("citation") << "kestrova://cite/2" << cite << 2LL;
        QTest::newRow("leading plus") << "kestrova://cite/+3" << cite << 3LL;
        // The router only parses: -1 is a number, so the link is a citation link whether or not
        // any citation carries it.
        QTest::newRow("negative number is still a citation link") << "kestrova://cite/-1" << cite << -1LL;
        QTest::newRow("leading zeros") << "kestrova://cite/007" << cite << 7LL;
        QTest::newRow("largest 64-bit number") << "kestrova://cite/9223372036854775807" << cite << 9223372036854775807LL;
        // One more than the largest qlonglong: the link is refused, with no wrapping or clamping
        // to a number that could match a citation.
        QTest::newRow("beyond 64 bits") << "kestrova://cite/9223372036854775808" << none << 0LL;
        QTest::newRow("more segments: the first counts") << "kestrova://cite/4/extra" << cite << 4LL;
        // The path "//5" starts with an empty segment, so 5 is the first segment that counts.
        QTest::newRow("empty segments skipped") << "kestrova://cite//5" << cite << 5LL;
        QTest::newRow("query and fragment ignored") << "kestrova://cite/6?x=1#top" << cite << 6LL;
        // %37 is the character with code 0x37, the digit 7, so decoding comes before the number is
        // parsed.
        QTest::newRow("percent-encoded digit") << "kestrova://cite/%37" << cite << 7LL;
        QTest::newRow("port") << "kestrova://cite:80/8" << cite << 8LL;
        QTest::newRow("letters") << "kestrova://cite/abc" << none << 0LL;
        QTest::newRow("digits then letters") << "kestrova://cite/1a" << none << 0LL;
        QTest::newRow("sign alone") << "kestrova://cite/+" << none << 0LL;
        QTest::newRow("number missing") << "kestrova://cite/" << none << 0LL;
        QTest::newRow("no path") << "kestrova://cite" << none << 0LL;
        QTest::newRow("space before the number") << "kestrova://cite/ 1" << none << 0LL;
        QTest::newRow("other host") << "kestrova://site/1" << none << 0LL;
        // QUrl lower-cases scheme and host while parsing, so a check on the parsed URL alone would
        // accept this row and the next.
        QTest::newRow("host in capitals") << "kestrova://CITE/1" << none << 0LL;
        QTest::newRow("scheme in capitals") << "KESTROVA://cite/1" << none << 0LL;
        QTest::newRow("no authority") << "kestrova:cite/1" << none << 0LL;
        QTest::newRow("https") << "https://example.com/a?b=1" << open << 0LL;
        // Web schemes, unlike the application's own, match in any case.
        QTest::newRow("http in capitals") << "HTTP://Example.com/" << open << 0LL;
        // A web scheme is not enough: without a host there is nothing to open.
        QTest::newRow("http without a host") << "http:relative" << none << 0LL;
        QTest::newRow("mail") << "mailto:someone@example.com" << none << 0LL;
        QTest::newRow("file") << "file:///etc/passwd" << none << 0LL;
        QTest::newRow("script") << "javascript:alert(1)" << none << 0LL;
        QTest::newRow("no scheme") << "example.com/page" << none << 0LL;
        QTest::newRow("relative path") << "/cite/1" << none << 0LL;
        QTest::newRow("empty") << "" << none << 0LL;
    }
    void routes() {
        QFETCH(QString, link);
        QFETCH(Action, action);
        QFETCH(qlonglong, number);
        const AnswerLinkRoute route = vantorel::routeAnswerLink(link);
        QCOMPARE(route.action, action);
        if (action == Action::selectCitation) {
            QCOMPARE(route.citationNumber, number);
        }
        // An external link must carry a usable URL along with its action.
        if (action == Action::openExternally) {
            QVERIFY(route.url.isValid());
        }
    }

    // The escaped space must come through neither decoded nor escaped again as %2520. FullyEncoded
    // is needed for the comparison, since the default form of toString would show %20 as a space.
    void webLinkOpensAsWritten() {
        const auto route = vantorel::routeAnswerLink("https://example.com/Path%20A?q=X#F");
        QCOMPARE(route.url.toString(QUrl::FullyEncoded), QString("https://example.com/Path%20A?q=X#F"));
    }
};

VANTOREL_APP_TEST(AnswerLinkRouterTest)
#include "AnswerLinkRouterTest.moc"

// A cited passage found on its page of a real contract PDF: in any letter case, across a line
// break of the page text, never on another page, and nowhere on a page without text.
#include "KestrovaApp/viewer/PdfPassageMatcher.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using vantorel::PdfPassageMatcher;

namespace {

const char* const contract =
    "contracts-cuad-sample/BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First Amendment.pdf";
const char* const blankScan = "pdf-scans-ocrmypdf/tests/resources/blank.pdf";

// Makes page text comparable with a snippet: each run of white space, line breaks included,
// becomes one space, the ends are trimmed and letter case is folded.
QString simplifiedFolded(const QString& text) {
    return text.simplified().toCaseFolded();
}

// The lines of text the polygons cover: pieces of one line share their vertical middle.
int linesCovered(const QList<QPolygonF>& bounds) {
    QList<qreal> middles;
    for (const auto& polygon : bounds) {
        const qreal middle = polygon.boundingRect().center().y();
        // Pieces of one line can differ slightly in height, so middles less than 3 points apart
        // count as one line. Middles of 100, 101.5 and 114 give two lines.
        const bool known = std::any_of(middles.begin(), middles.end(),
                                       [&](qreal m) { return std::abs(m - middle) < 3; });
        if (!known) {
            middles.append(middle);
        }
    }
    return static_cast<int>(middles.size());
}

} // namespace

class PdfPassageMatcherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails, so they can rely on
    // both documents being loaded. The page count is checked because the rows below depend on it:
    // pages count from 0, so 2 is the last and 3 the first beyond the end.
    void initTestCase() {
        QCOMPARE(m_contract.load(QString::fromStdString(vantorel::test::corpusFile(contract).string())),
                 QPdfDocument::Error::None);
        QCOMPARE(m_contract.pageCount(), 3);
        QCOMPARE(m_blank.load(QString::fromStdString(vantorel::test::corpusFile(blankScan).string())),
                 QPdfDocument::Error::None);
    }

    void passageOnItsPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("matched"); // "" when nothing is found
        QTest::addColumn<int>("lines");       // lines of text the highlight covers
        QTest::newRow("exact") << 0 << "This First Amendment will be effective as of July 5, 2011"
                               << "This First Amendment will be effective as of July 5, 2011" << 1;
        QTest::newRow("across a line break")
            << 0 << "principal place of business at 15407 McGinty Road West, Wayzata"
            << "principal place of business at 15407 McGinty Road West, Wayzata" << 2;
        QTest::newRow("letter case and spacing differ")
            << 0 << "CARGILL   and\nBIOAMBER mutually AGREE" << "Cargill and Bioamber mutually agree" << 1;
        QTest::newRow("accented name") << 2 << "Jean-François Huc" << "Jean-François Huc" << 1;
        // The same words are found on page 1 in the next row, so this one shows that the search
        // stays on the page it is given.
        QTest::newRow("only on another page") << 0 << "the Biotechnology Research Institute" << "" << 0;
        QTest::newRow("the other page") << 1 << "the Biotechnology Research Institute"
                                        << "the Biotechnology Research Institute" << 1;
        // The whole snippet is not on the page; its first eight words are.
        QTest::newRow("a shorter search string")
            << 0 << "Other than as expressly modified by this First Amendment, nothing here is in the text"
            << "Other than as expressly modified by this First" << 1;
        QTest::newRow("page beyond the document") << 3 << "Jean-François Huc" << "" << 0;
        QTest::newRow("negative page") << -1 << "Jean-François Huc" << "" << 0;
        QTest::newRow("snippet too short to search") << 0 << "1." << "" << 0;
    }
    void passageOnItsPage() {
        QFETCH(int, page);
        QFETCH(QString, snippet);
        QFETCH(QString, matched);
        QFETCH(int, lines);
        const auto match = PdfPassageMatcher(m_contract).findOnPage(page, snippet);
        // An empty "matched" stands for no match. Such rows end here, so their "lines" value of 0
        // is never compared.
        QCOMPARE(match.has_value(), !matched.isEmpty());
        if (!match) {
            return;
        }
        QCOMPARE(match->page, page);
        // The selection returns the page's own spelling and line breaks, so both sides are
        // simplified and folded before they are compared.
        QCOMPARE(simplifiedFolded(match->selection.text()), simplifiedFolded(matched));
        // The highlight lies on the page, one polygon per line of text it covers.
        const QRectF pageRect(QPointF(0, 0), m_contract.pagePointSize(page));
        QVERIFY(!match->selection.boundingRectangle().isEmpty());
        QVERIFY(pageRect.contains(match->selection.boundingRectangle()));
        // Lines are counted rather than polygons, since one line may come back in several pieces.
        QCOMPARE(linesCovered(match->selection.bounds()), lines);
    }

    // The highlight covers the words themselves: the page text selected inside its bounds reads
    // the passage again.
    void highlightCoversThePassage() {
        const QString snippet = "principal place of business at 15407 McGinty Road West, Wayzata";
        const auto match = PdfPassageMatcher(m_contract).findOnPage(0, snippet);
        QVERIFY(match);
        const QList<QPolygonF> bounds = match->selection.bounds();
        QCOMPARE(linesCovered(bounds), 2);
        // Front and back serve as the first and last line, which relies on the bounds running in
        // reading order; the check on their heights below confirms it.
        const QRectF first = bounds.front().boundingRect();
        const QRectF last = bounds.back().boundingRect();
        QVERIFY(first.bottom() <= last.top() + 1); // the second line lies below the first
        // Selects from the left end of the first line to the right end of the last. The points sit
        // at mid-height and one point inside the edges, so that they fall on the text of their own
        // line and not on a neighbouring one.
        const QPdfSelection again = m_contract.getSelection(
            0, first.topLeft() + QPointF(1, first.height() / 2),
            last.bottomRight() - QPointF(1, last.height() / 2));
        QCOMPARE(simplifiedFolded(again.text()), simplifiedFolded(snippet));
    }

    void pageWithoutTextGivesNone() {
        // The page exists, so the empty results below come from its lack of text and not from a
        // page number out of range.
        QCOMPARE(m_blank.pageCount(), 1);
        QVERIFY(!PdfPassageMatcher(m_blank).findOnPage(0, "any words at all"));
        QVERIFY(!PdfPassageMatcher(m_blank).findInDocument("any words"));
    }

    // No page is passed in: the match itself reports where the heading was found, counted from 0.
    // The title is tried first, then the snippet, and with neither found there is no match.
    void headingFoundAnywhere() {
        const PdfPassageMatcher matcher(m_contract);
        const auto title = matcher.findHeading("Amendment To the Development Agreement", {});
        QVERIFY(title);
        QCOMPARE(title->page, 1);
        // A title not in the document falls back to the snippet's search strings.
        const auto bySnippet = matcher.findHeading("No Such Heading", "Name: Pirkko Suominen");
        QVERIFY(bySnippet);
        QCOMPARE(bySnippet->page, 2);
        QVERIFY(!matcher.findHeading("No Such Heading", {}));
    }

    void textMatch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("start"); // -1 for none
        QTest::addColumn<int>("length");
        QTest::newRow("exact") << "a b c" << "b c" << 2 << 3;
        // The length is measured in the page text, not in the search string: "\r\n" takes two
        // characters where the search has one space, so the match is 8 long and the search 7.
        QTest::newRow("line break for a space") << "one\r\ntwo" << "one two" << 0 << 8;
        QTest::newRow("letter case") << "ÉCOLE" << "école" << 0 << 5;
        // Read as a regular expression, "(a+b)*" would match other text or nothing at all. Taken
        // literally it starts at 2, after "x" and a space, and is 6 long.
        QTest::newRow("pattern characters are text") << "x (a+b)* y" << "(a+b)*" << 2 << 6;
        // A space in the search needs at least one white space character in the text; it cannot
        // match nothing.
        QTest::newRow("words must be apart") << "onetwo" << "one two" << -1 << 0;
        // A search without words gives no match, not an empty one at 0.
        QTest::newRow("only white space") << "a b" << "  " << -1 << 0;
    }
    void textMatch() {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(int, start);
        QFETCH(int, length);
        const auto match = PdfPassageMatcher::findInText(text, search);
        // A start of -1 stands for no match, and the length is then left unchecked.
        QCOMPARE(match.has_value(), start >= 0);
        if (match) {
            QCOMPARE(match->start, start);
            QCOMPARE(match->length, length);
        }
    }

private:
    // Both documents are loaded once in initTestCase and shared by the tests, which only read
    // them; each test builds its own matcher over them.
    QPdfDocument m_contract;
    QPdfDocument m_blank;
};

VANTOREL_APP_TEST(PdfPassageMatcherTest)
#include "PdfPassageMatcherTest.moc"

// Which section a citation highlights: the snippet's first 40 user-perceived characters when it
// has at least 12, else the anchor; accented letters written decomposed and emoji sequences
// count as one character each.
#include "KestrovaApp/viewer/MatchingChunk.h"
#include "tests/app/support/AppTestMain.h"

#include <QTest>

#include <optional>

using kestrova::DocumentChunk;
using kestrova::SemanticAnchor;
using OptionalAnchor = std::optional<SemanticAnchor>;
using OptionalText = std::optional<std::string>;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so both optional types
// are declared to it under the same aliases the columns use.
Q_DECLARE_METATYPE(OptionalAnchor)
Q_DECLARE_METATYPE(OptionalText)

namespace {

// "e" + COMBINING ACUTE and "i" + COMBINING DIAERESIS: one character each, two code points.
const std::string cafe = "Cafe\u0301";
const std::string naive = "nai\u0308ve";
// Man, woman, girl joined by zero-width joiners: one character of five code points.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
// 39 characters, then a 40th written with a combining accent.
const std::string thirtyNine = "The lessee shall keep the premises in g";
const std::string fortieth = "e\u0301";

DocumentChunk chunk(const std::string& id, SemanticAnchor anchor, const std::string& text) {
    DocumentChunk c;
    c.id = id;
    c.documentId = "doc";
    c.textContent = text;
    c.anchor = std::move(anchor);
    return c;
}

// The order decides the expected ids. p2a comes first on page 2 and holds no cited words, so a
// result of p2a means the anchor alone chose, while p2b means the text search did. p2c repeats
// p2b's phrase in capitals, so a snippet that fits both must give the earlier one.
std::vector<DocumentChunk> chunks() {
    return {
        chunk("p1", SemanticAnchor::page(1), "Opening recitals."),
        chunk("p2a", SemanticAnchor::page(2), "Nothing cited here."),
        chunk("p2b", SemanticAnchor::page(2), "The " + cafe + " " + naive + "! clause and " +
                                                   thirtyNine + fortieth + "X."),
        chunk("p2c", SemanticAnchor::page(2), "Again: the CAFE\u0301 NAI\u0308VE! CLAUSE."),
        chunk("p3", SemanticAnchor::page(3), "Only here: Deal " + family + " done! And Straße 5."),
        chunk("box", SemanticAnchor::page(4, SemanticAnchor::NormalizedRect{0.1, 0.2, 0.3, 0.4}),
              "Boxed text."),
    };
}

} // namespace

class MatchingChunkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void citedChunk_data() {
        QTest::addColumn<OptionalAnchor>("target");
        QTest::addColumn<OptionalText>("snippet");
        QTest::addColumn<QString>("expected"); // "" for none
        const OptionalAnchor p2 = SemanticAnchor::page(2);
        const OptionalText none;
        // The snippet stands in p3 and is long enough to search, yet without a target nothing is
        // highlighted.
        QTest::newRow("no target") << OptionalAnchor() << OptionalText("Only here: Deal") << "";
        QTest::newRow("no snippet: first of the anchor") << p2 << none << "p2a";
        // Code points would count 13 here and search; characters count 11.
        QTest::newRow("11 accented characters: anchor alone")
            << p2 << OptionalText("e " + cafe + " nai\u0308v") << "p2a";
        // One letter more than the row above: "he", a space, four characters, a space and four
        // more make 12, which turns the search on and moves the result from p2a to p2b.
        QTest::newRow("12 accented characters: searched")
            << p2 << OptionalText("he " + cafe + " nai\u0308v") << "p2b";
        QTest::newRow("precomposed snippet finds decomposed text")
            << p2 << OptionalText("he Caf\u00E9 na\u00EFv") << "p2b";
        QTest::newRow("letter case ignored, decomposed accents kept")
            << p2 << OptionalText("the CAF\u0045\u0301 NAI\u0308VE! Clause") << "p2b";
        // Trimmed, this is the 11-character snippet again. Were the outer white space counted, it
        // would pass 12 and be searched.
        QTest::newRow("white space and line breaks at the ends do not count")
            << p2 << OptionalText(" \n\t" + std::string("e ") + cafe + " nai\u0308v\r\n  ") << "p2a";
        QTest::newRow("emoji sequence is one: 11 characters")
            << OptionalAnchor(SemanticAnchor::page(1)) << OptionalText("Deal " + family + " done") << "p1";
        // The "!" is the twelfth character. The text search then outranks the anchor: page 1 is
        // cited, but the words are in p3.
        QTest::newRow("emoji sequence is one: 12 characters, found on another page")
            << OptionalAnchor(SemanticAnchor::page(1)) << OptionalText("Deal " + family + " done!") << "p3";
        // In p2b an "X" follows the 40th character, here a "Y". Searching even one character more
        // would miss p2b and fall back to p2a.
        QTest::newRow("only the first 40 characters are searched")
            << p2 << OptionalText(thirtyNine + fortieth + "Y and more that is nowhere") << "p2b";
        // A plain "e" must not match the first code point of p2b's accented one, so the search
        // fails and the anchor's p1 is left.
        QTest::newRow("the 40th character keeps its accent")
            << OptionalAnchor(SemanticAnchor::page(1)) << OptionalText(thirtyNine + "e" + "X.") << "p1";
        // Folding turns "ß" into "ss", so the match cannot rely on both sides having equal length.
        QTest::newRow("folded case: STRASSE finds Straße")
            << OptionalAnchor(SemanticAnchor::page(1)) << OptionalText("AND STRASSE 5") << "p3";
        QTest::newRow("no anchor chunk, no text: none")
            << OptionalAnchor(SemanticAnchor::heading("Scope")) << OptionalText("words found nowhere at all") << "";
        // Anchors compare with their box included, so page 4 alone finds no chunk although "box"
        // lies on that page.
        QTest::newRow("a page with a box is not the page without")
            << OptionalAnchor(SemanticAnchor::page(4)) << none << "";
        QTest::newRow("the page with the same box")
            << OptionalAnchor(SemanticAnchor::page(4, SemanticAnchor::NormalizedRect{0.1, 0.2, 0.3, 0.4}))
            << none << "box";
    }
    void citedChunk() {
        QFETCH(OptionalAnchor, target);
        QFETCH(OptionalText, snippet);
        QFETCH(QString, expected);
        const auto id = vantorel::matchingChunkId(chunks(), target, snippet);
        // No id becomes a null QString, which compares equal to the "" of the rows that expect
        // none.
        QCOMPARE(id ? QString::fromStdString(*id) : QString(), expected);
    }

    void noChunksGiveNone() {
        QVERIFY(!vantorel::matchingChunkId({}, SemanticAnchor::page(1), std::string("long enough snippet")));
    }
};

VANTOREL_APP_TEST(MatchingChunkTest)
#include "MatchingChunkTest.moc"

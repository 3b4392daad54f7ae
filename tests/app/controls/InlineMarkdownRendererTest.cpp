// An answer's prose as Qt shows it: the rendered rich text is laid out by a real QTextDocument
// and read back fragment by fragment, so each case states what the reader sees.
#include "KestrovaApp/controls/InlineMarkdownRenderer.h"
#include "tests/app/support/AppTestMain.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The shown text with its formats written back in a compact form: **strong**, _emphasis_,
// `code`, [text](target as the link carries it); line breaks as "\n".
QString describe(const QTextDocument& document) {
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        // A fragment is a run of characters in one format, so a link or emphasis whose format
        // changes midway comes out in pieces. "[a `]` b](u)" reads back as three links, "[a
        // ](u)[`]`](u)[ b](u)".
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            // Inside a block Qt keeps a line break as U+2028. With this replacement and the join
            // at the end, a break reads as "\n" whether it was a break within a block or a new
            // block.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            // Qt's rich text sets a code span in the generic family "monospace".
            const QString families = format.fontFamilies().toStringList().join(QLatin1Char(','));
            // The marks are wrapped from the inside out: code, emphasis, strong, link. Expected
            // strings must nest them in this order whatever order the markdown used, so
            // "***both***" is expected as "**_both_**".
            if (format.fontFixedPitch() || families == QLatin1String("monospace")) {
                text = "`" + text + "`";
            }
            if (format.fontItalic()) {
                text = "_" + text + "_";
            }
            if (format.fontWeight() >= QFont::Bold) {
                text = "**" + text + "**";
            }
            // The target is read as the string the format holds, not through QUrl, so a change of
            // case or of percent escapes would show up in the comparison.
            if (format.isAnchor()) {
                text = "[" + text + "](" + format.anchorHref() + ")";
            }
            line += text;
        }
        blocks.append(line);
    }
    // A document without text still has one empty block, which gives the empty string that the
    // "empty" row expects.
    return blocks.join(QLatin1Char('\n'));
}

// Records every resource the document asks for instead of loading it.
class RecordingDocument final : public QTextDocument {
public:
    QList<QUrl> requested;

protected:
    // QTextDocument calls this for a resource it does not hold yet. The name is noted before the
    // base class handles the request, so it counts even if nothing can be loaded.
    QVariant loadResource(int type, const QUrl& name) override {
        requested.append(name);
        return QTextDocument::loadResource(type, name);
    }
};

// Setting the HTML is not enough to see every request: Qt asks for an image only when layout needs
// its size or painting needs its pixels. Tests that read the recorded requests must call this
// first.
void layOutAndPaint(QTextDocument& document) {
    document.setTextWidth(400);
    QImage image(400, 400, QImage::Format_ARGB32);
    // Declared after the image so that it is destroyed first; a painter must not outlive what it
    // paints on.
    QPainter painter(&image);
    document.drawContents(&painter);
}

} // namespace

class InlineMarkdownRendererTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // shownText runs once for each row and fetches these columns by name, so names and types must
    // match its QFETCH lines.
    void shownText_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup is escaped") << "<b>x</b> & \"q\" <br>"
                                           << "<b>x</b> & \"q\" <br>";
        // Character references become their characters, and those stay text.
        QTest::newRow("named references") << "A &amp; B &lt;b&gt; &quot;q&quot; &copy; &hellip;"
                                          << "A & B <b> \"q\" \u00A9 \u2026";
        // One pass turns "&amp;" into "&" and leaves "lt;" alone, which shows "&lt;". A second
        // pass would show "<".
        QTest::newRow("a decoded reference is not decoded again") << "&amp;lt;"
                                                                  << "&lt;";
        // If references were decoded before emphasis was looked for, this would come out as an
        // italic a.
        QTest::newRow("a decoded star is no emphasis") << "&#42;a&#42;"
                                                       << "*a*";
        // The capital X counts as hex too, and the last character lies above U+FFFF, so it takes
        // two QChars.
        QTest::newRow("decimal and hex") << "&#35; &#X22; &#x1F600;"
                                         << "# \" \U0001F600";
        // The last number is one above the highest code point, U+10FFFF. It is still read as a
        // reference, unlike the overlong numbers in the next row.
        QTest::newRow("zero, surrogate and beyond Unicode give U+FFFD") << "&#0;&#xD800;&#x110000;"
                                                                        << "\uFFFD\uFFFD\uFFFD";
        // In turn: an unknown name, a missing semicolon, no digits in decimal and in hex, eight
        // decimal digits, seven hex digits, and a space after the ampersand.
        QTest::newRow("not references") << "&nope; &amp &#; &#x; &#12345678; &#xabcdefa; & amp;"
                                        << "&nope; &amp &#; &#x; &#12345678; &#xabcdefa; & amp;";
        QTest::newRow("names are case-sensitive") << "&AMP; &AElig;"
                                                  << "&AMP; \u00C6";
        QTest::newRow("a backslash keeps a reference as written") << "\\&amp;"
                                                                  << "&amp;";
        QTest::newRow("not in code spans") << "`&amp;`"
                                           << "`&amp;`";
        // For the target to read back with "&amp;" in it, the rendered attribute must escape that
        // ampersand once more, because Qt's HTML parser decodes one level.
        QTest::newRow("in link text, not in the target")
            << "[a &amp; b](http://a.example/?x=1&amp;y=2)"
            << "[a & b](http://a.example/?x=1&amp;y=2)";
        // HTML normally folds runs of whitespace into one space, so the rendered text has to ask
        // for them to be kept, the two at the end included.
        QTest::newRow("line breaks and runs of spaces kept")
            << "one\n  two   spaced\n\n\tafter a blank line  " << "one\n  two   spaced\n\n\tafter a blank line  ";
        QTest::newRow("windows line ends") << "a\r\nb" << "a\nb";
        QTest::newRow("emphasis") << "*one* and _two_" << "_one_ and _two_";
        QTest::newRow("strong") << "**one** and __two__" << "**one** and **two**";
        QTest::newRow("both") << "***both***" << "**_both_**";
        // The text falls into the fragments "a ", "b" and " c". Each is italic and the middle one
        // is bold as well, hence the marks that close and reopen.
        QTest::newRow("strong inside emphasis") << "*a **b** c*" << "_a _**_b_**_ c_";
        QTest::newRow("underscores inside a word") << "snake_case_name" << "snake_case_name";
        QTest::newRow("stars between spaces") << "2 * 3 * 4" << "2 * 3 * 4";
        QTest::newRow("unclosed emphasis") << "**open" << "**open";
        QTest::newRow("code span") << "run `a*b*` now" << "run `a*b*` now";
        // The double fence lets a single backtick be content; describe() writes one backtick on
        // either side whatever the fence was.
        QTest::newRow("code span with a backtick") << "``a ` b``" << "`a ` b`";
        QTest::newRow("code span keeps markup as text") << "`<img src=x>`" << "`<img src=x>`";
        QTest::newRow("unclosed backtick") << "`open" << "`open";
        // The first backtick is escaped and stays text, so the second one opens the span around
        // "a".
        QTest::newRow("escaped backtick, then a code span") << "\\``a`" << "``a`";
        // The code span wins over the link: its "[" cannot pair with the bracket after it.
        QTest::newRow("a code span hides a bracket") << "`[x`](y)" << "`[x`](y)";
        QTest::newRow("a bracket in code inside a link") << "[a `]` b](u)" << "[a ](u)[`]`](u)[ b](u)";
        QTest::newRow("backslash escapes") << "\\*not\\* \\[1\\]" << "*not* [1]";
        QTest::newRow("link target as written")
            << "[site](HTTPS://Example.COM/A%20b?x=1)" << "[site](HTTPS://Example.COM/A%20b?x=1)";
        QTest::newRow("citation link") << "see [\\[2\\]](kestrova://cite/2)." << "see [[2]](kestrova://cite/2).";
        QTest::newRow("link with a title") << "[t](http://a.example \"Title\")" << "[t](http://a.example)";
        QTest::newRow("link in angle brackets") << "[t](<http://a.example/x y>)" << "[t](http://a.example/x y)";
        QTest::newRow("strong link text") << "[**b**](u)" << "[**b**](u)";
        QTest::newRow("autolink") << "<https://a.example/c>" << "[https://a.example/c](https://a.example/c)";
        QTest::newRow("brackets without a target") << "[just brackets] (no)" << "[just brackets] (no)";
        QTest::newRow("unclosed link") << "[text](http://a.example" << "[text](http://a.example";
        // An image left in the document would read back as the object replacement character,
        // U+FFFC, instead of these words.
        QTest::newRow("image shows its alt text")
            << "see ![the chart](http://127.0.0.1:9/x.png) here" << "see the chart here";
        QTest::newRow("image alt text is plain") << "![*a* `b`](x.png)" << "a b";
        QTest::newRow("image without alt text") << "a![](http://127.0.0.1:9/y.png)b" << "ab";
        QTest::newRow("raw html link is text") << "<a href=\"http://x\">y</a>" << "<a href=\"http://x\">y</a>";
        QTest::newRow("empty") << "" << "";
    }
    void shownText() {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        QTextDocument document;
        document.setHtml(vantorel::renderInlineMarkdown(markdown));
        QCOMPARE(describe(document), shown);
    }

    // Images nested in alt texts thousands deep render, their innermost brackets as text.
    void deepNestingRenders() {
        // Deep enough that a renderer recursing without a limit could run out of stack.
        const int depth = 5000;
        const QString markdown = QString("![").repeated(depth) + "core" + QString("](x)").repeated(depth);
        QTextDocument document;
        document.setHtml(vantorel::renderInlineMarkdown(markdown));
        const QString shown = describe(document);
        QVERIFY(shown.contains("core"));
        QVERIFY(shown.startsWith("![")); // the levels beyond the limit stay text
    }

    void nothingRenderedLoadsAResource_data() {
        QTest::addColumn<QString>("markdown");
        // The addresses point at this machine, so even a failing row asks nothing of the network,
        // and the file name in the recorded request tells which row it came from.
        QTest::newRow("image") << "![x](http://127.0.0.1:9/a.png)";
        QTest::newRow("image in a link") << "[![x](http://127.0.0.1:9/b.png)](https://a.example)";
        QTest::newRow("html image") << "<img src=\"http://127.0.0.1:9/c.png\">";
        QTest::newRow("style url") << "<span style=\"background-image: url(http://127.0.0.1:9/d.png)\">x</span>";
        QTest::newRow("style sheet link") << "<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/e.css\">";
        // Unescaped, the quote would end the href attribute and the ">" the tag, leaving a real
        // img element behind.
        QTest::newRow("quote breaking out of a link") << "[x](http://a.example/\"><img src=\"http://127.0.0.1:9/f.png\">)";
    }
    void nothingRenderedLoadsAResource() {
        QFETCH(QString, markdown);
        RecordingDocument document;
        document.setHtml(vantorel::renderInlineMarkdown(markdown));
        layOutAndPaint(document);
        QCOMPARE(document.requested, QList<QUrl>());
    }

    // The recorder does see what Qt would fetch, so an empty record above means something.
    void unescapedImageWouldLoad() {
        // The same tag as in the "html image" row, but given to Qt without going through the
        // renderer.
        RecordingDocument document;
        document.setHtml("<img src=\"http://127.0.0.1:9/c.png\">");
        layOutAndPaint(document);
        QVERIFY(!document.requested.isEmpty());
    }
};

VANTOREL_APP_TEST(InlineMarkdownRendererTest)
#include "InlineMarkdownRendererTest.moc"

/*
 * Feeds HTMLNestingFlattener markup that is nested very deep, never closed or quite ordinary, and
 * looks at the result in two ways. deepestNesting() counts how many tags are open at once, to be
 * held against HTMLNestingLimits, and HTMLTextExtractor gives the visible text, which must survive
 * whole and in order. The default limits are tried on large input, and small ones on samples short
 * enough to compare exactly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/HTMLNestingFlattener.h"
#include "KestrovaEngine/ingestion/HTMLTextExtractor.h"
#include "tests/support/DeepHtml.h"

using namespace kestrova;
using test::DeepHtmlShape;

namespace {

// The two maxima are kept apart and may come from different places in the markup.
struct Nesting {
    int elements = 0;
    int tables = 0;
};

// How deep the written markup nests: every tag it writes is closed, so counting tags is enough.
Nesting deepestNesting(const std::string& html) {
    // Void elements get no closing tag; pushed on the stack they would never come off, and
    // siblings would count as nested.
    static const std::set<std::string> kVoid{"br",    "hr",     "img",   "meta", "link",
                                             "input", "col",    "area",  "base", "embed",
                                             "param", "source", "track", "wbr"};
    Nesting deepest;
    std::vector<std::string> open;
    // Each '<' is taken as the start of a tag, so the markup must have '<' escaped in its text and
    // hold no comments.
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const bool closing = html[at + 1] == '/';
        const std::size_t start = at + (closing ? 2 : 1);
        // The name ends at the first space or '>': "<p class=..." gives "p", and "</td>" is read
        // from its third character and gives "td".
        const std::string name = html.substr(start, html.find_first_of(" >", start) - start);
        if (closing) {
            EXPECT_FALSE(open.empty());
            EXPECT_EQ(open.back(), name);
            open.pop_back();
        } else if (!kVoid.contains(name)) {
            open.push_back(name);
            deepest.elements = std::max(deepest.elements, static_cast<int>(open.size()));
            // Only tables still open are counted, so two tables side by side give 1 and one inside
            // the other gives 2. The int is spelled out because std::count returns another type.
            deepest.tables =
                std::max<int>(deepest.tables, std::count(open.begin(), open.end(), "table"));
        }
    }
    EXPECT_TRUE(open.empty());
    return deepest;
}

} // namespace

TEST(HTMLNestingFlattener, BoundsEveryShapeOfDeepNestingAndKeepsAllItsText) {
    for (DeepHtmlShape shape :
         {DeepHtmlShape::Divs, DeepHtmlShape::Tables, DeepHtmlShape::Lists, DeepHtmlShape::Spans}) {
        SCOPED_TRACE(test::deepHtmlShapeName(shape));
        int levels = 0;
        const std::string html = test::deepHtml(shape, 300 * 1024, &levels);
        // Makes sure the input is deep enough for the bounds below to mean something.
        ASSERT_GT(levels, 5000);
        const std::string flat = HTMLNestingFlattener::flattened(html);
        const Nesting nesting = deepestNesting(flat);
        const HTMLNestingLimits limits;
        EXPECT_LE(nesting.elements, limits.maxElementDepth);
        EXPECT_LE(nesting.tables, limits.maxTableDepth);
        // Every clause, in order, each apart from the next.
        const auto text = HTMLTextExtractor::visibleText(flat);
        ASSERT_TRUE(text);
        // The search goes on from the end of the last clause, so a lost or misplaced clause is not
        // found. The period in the pattern keeps "Clause 1." from matching "Clause 10.".
        std::size_t at = 0;
        for (int level = 0; level < levels; ++level) {
            const std::string clause = "Clause " + std::to_string(level) + ".";
            const std::size_t found = text->find(clause, at);
            ASSERT_NE(found, std::string::npos) << clause;
            if (level > 0) {
                // Whitespace before the clause shows that taking out an element did not glue its
                // text to the text before it.
                ASSERT_TRUE(found > 0 &&
                            std::isspace(static_cast<unsigned char>((*text)[found - 1])));
            }
            at = found + clause.size();
        }
    }
}

// The input leaves 40,000 elements open. Since deepestNesting() expects an empty stack at the end,
// this also checks that the flattener writes the missing closing tags.
TEST(HTMLNestingFlattener, UnclosedNestingIsBoundedToo) {
    std::string html;
    for (int i = 0; i < 20000; ++i) {
        html += "<div><font color=red>w" + std::to_string(i) + " ";
    }
    const std::string flat = HTMLNestingFlattener::flattened(html);
    EXPECT_LE(deepestNesting(flat).elements, HTMLNestingLimits{}.maxElementDepth);
    EXPECT_NE(flat.find("w19999"), std::string::npos);
}

TEST(HTMLNestingFlattener, TakenOutElementsLeaveBreaksBetweenBlocksAndSpacesBetweenCells) {
    const HTMLNestingLimits limits{.maxElementDepth = 4, .maxTableDepth = 1};
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    // The texts are those the extractor finds in the flattened markup. In the inner table "p" and
    // "q" are cells of one row and share a line, while "r" is in the next row and starts a new
    // one.
    const std::vector<Case> cases = {
        {"blocks past the bound", "<div>a<div>b<div>c<p>d</p>e</div></div></div>",
         "a\nb\nc\nd\ne\n"},
        {"inline past the bound", "<p><b><i>x<u>y</u>z</i></b></p>", "xyz\n"},
        {"a table inside a table",
         "<table><tr><td><table><tr><td>p</td><td>q</td></tr><tr><td>r</td></tr></table></td></"
         "tr></table>",
         "p q\nr\n"},
        {"a break past the bound stays", "<div><div><div>a<br>b</div></div></div>", "a\nb\n"},
        {"a style sheet past the bound is not text",
         "<div><div><div><style>p{}</style>a</div></div></div>", "a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string flat = HTMLNestingFlattener::flattened(c.html, limits);
        const auto text = HTMLTextExtractor::visibleText(flat);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.text) << flat;
    }
}

TEST(HTMLNestingFlattener, OrdinaryMarkupKeepsItsElementsTextAndStyleSheet) {
    // The input differs on purpose from the pieces expected below: quotes around attribute values
    // become double quotes, a quote inside a value becomes &quot;, and the open list items are
    // closed.
    const std::string flat = HTMLNestingFlattener::flattened(
        "<html><head><meta charset=\"iso-8859-1\"><style>td { color: #333 }</style>"
        "<script>document.write('<p>x</p>')</script></head><body>"
        "<!-- a note --><p class=\"lead\" title='a \"q\" &amp; b'>Caf\xc3\xa9 &lt;tag&gt; &amp; "
        "<b>bold</b> <i>it</i></p><table border=1><tr><td>cell</td></tr></table>"
        "<ul><li>one<li>two</ul></body></html>");
    for (const char* kept : {"<style>td { color: #333 }</style>",
                             "<p class=\"lead\" title=\"a &quot;q&quot; &amp; b\">",
                             // a charset named in the page does not undo the decoding
                             "Caf\xc3\xa9 &lt;tag&gt; &amp; <b>bold</b> <i>it</i></p>",
                             "<table border=\"1\"><tr><td>cell</td></tr></table>",
                             "<ul><li>one</li><li>two</li></ul>"}) {
        EXPECT_NE(flat.find(kept), std::string::npos) << kept << "\n" << flat;
    }
    for (const char* dropped : {"document.write", "a note"}) {
        EXPECT_EQ(flat.find(dropped), std::string::npos) << dropped;
    }
}

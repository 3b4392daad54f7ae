/*
 * Builds small DOCX archives from XML strings, runs them through OfficeDocumentParser and checks
 * the chunks that come back. The string helpers wrap fragments into whole parts, ZipWriter packs
 * the parts, and the fixture writes the archive to its temporary folder and parses it.
 * badgesAndTexts then reduces the chunks to pairs of section badge and text, which are compared
 * with literal lists, so order and spacing count. The failure test looks at thrown errors instead
 * and also calls the XLSX and PPTX entry points.
 */
#include <gtest/gtest.h>

#include <string>

#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "tests/support/ChunkSummary.h"
#include "tests/support/TempDir.h"
#include "tests/support/Thrown.h"
#include "tests/support/XmlBombs.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::badgesAndTexts;
using kestrova::test::TempDir;
using kestrova::test::ZipWriter;
using Units = std::vector<std::pair<std::string, std::string>>;

namespace {

const std::string S = "\u00A7 ";

// The body goes in as raw markup, so callers can nest elements freely but must escape any & or <
// meant as text.
std::string document(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)" +
           body + "<w:sectPr/></w:body></w:document>";
}

std::string para(const std::string& text, const std::string& style = "") {
    // Without a style the whole w:pPr element is left out, so the paragraph has no style id at all
    // rather than an empty one.
    std::string properties =
        style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>";
    // xml:space="preserve" marks blank text as significant, so para("  ") tests the trimming in
    // the parser and not whitespace handling in the XML.
    return "<w:p>" + properties + "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// Takes the singular element name and adds the "s" for the root: "footnote" gives <w:footnotes>.
// The inner markup is independent of that name, which lets a test put endnotes inside a footnotes
// root.
std::string notes(const std::string& element, const std::string& inner) {
    return "<?xml version=\"1.0\"?><w:" + element +
           "s xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + inner +
           "</w:" + element + "s>";
}

// The separator notes that accompany real footnotes. The second one carries the text "cont", so if
// the parser took it for a normal note, a Footnotes section would show up in the results.
const std::string separators =
    "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
    "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:t>cont</w:t></w:r></w:p>"
    "</w:footnote>";

// GoogleTest makes a new fixture object for each test, so tests share no folder. Calls to parse()
// within one test reuse the name doc.docx, so each result must be taken before the next call.
class DocxParserTest : public ::testing::Test {
protected:
    TempDir dir;
    OfficeDocumentParser parser{500, 50, 50};

    // Takes the writer by value, so both a temporary chain and a named ZipWriter can be passed.
    // The id "doc" is the one that the chunk index test expects.
    std::vector<DocumentChunk> parse(ZipWriter zip) {
        return parser.parseDocx(zip.writeTo(dir.file("doc.docx")), "doc");
    }
    // The archive holds word/document.xml and nothing else: parseDocx has to find the body by that
    // path, without a content types or relationships part.
    Units units(const std::string& body) {
        return badgesAndTexts(parse(ZipWriter().add("word/document.xml", document(body))));
    }
};

// The error a call throws (a failing check when it throws none).
template <typename Call> OfficeParserError thrown(Call&& call) {
    // A missing error is recorded with EXPECT, since ASSERT works only in functions that return
    // void. The fallback value then lets the calling test go on without reading an empty optional.
    std::optional<OfficeParserError> error = test::thrownError<OfficeParserError>(call);
    EXPECT_TRUE(error) << "no OfficeParserError";
    return error.value_or(OfficeParserError::parsingFailed("none"));
}

} // namespace

TEST_F(DocxParserTest, SectionsStartAtHeadings) {
    // Text before the first heading falls under "Document". A heading's text serves twice, as the
    // badge and as the first paragraph of its section, and paragraphs are joined by a blank line.
    EXPECT_EQ(units(para("Intro") + para("Terms", "Heading1") + para("Body")),
              (Units{{S + "Document", "Intro"}, {S + "Terms", "Terms\n\nBody"}}));
    // A document that opens with a heading has no "Document" section; two headings in a row
    // give a section holding only the first heading's text.
    EXPECT_EQ(units(para("A", "Heading1") + para("B", "Heading2") + para("b text")),
              (Units{{S + "A", "A"}, {S + "B", "B\n\nb text"}}));
    // A heading whose text is empty after trimming is no paragraph and starts nothing.
    EXPECT_EQ(units(para("x") + para("  ", "Heading1") + para("y")),
              (Units{{S + "Document", "x\n\ny"}}));
    // An empty body gives no chunks, not even an empty "Document" section.
    EXPECT_TRUE(units("").empty());
}

TEST_F(DocxParserTest, HeadingStylesByStyleIdAlone) {
    struct Case {
        const char* style;
        bool heading;
    };
    // Case does not matter ("HEADING9", "h3") and a known name may have more text around it
    // ("H2Custom", "TOCHeading"). "H4" is the near miss that must stay body text.
    for (Case c : {Case{"Title", true}, Case{"Subtitle", true}, Case{"TOCHeading", true},
                   Case{"H2Custom", true}, Case{"heading 1", true}, Case{"HEADING9", true},
                   Case{"h3", true}, Case{"H4", false}, Case{"ListParagraph", false},
                   Case{"Normal", false}, Case{"", false}}) {
        Units got = units(para("before") + para("Name", c.style) + para("after"));
        // Both outcomes hold the same three paragraphs; the style decides only whether "Name"
        // opens a new section or stays inside "Document".
        Units expected = c.heading
                             ? Units{{S + "Document", "before"}, {S + "Name", "Name\n\nafter"}}
                             : Units{{S + "Document", "before\n\nName\n\nafter"}};
        EXPECT_EQ(got, expected) << c.style;
    }
}

TEST_F(DocxParserTest, RunsBreaksTabsAndRevisions) {
    // Runs are joined with nothing between them, because a run boundary can fall in the middle of
    // a word.
    EXPECT_EQ(units("<w:p><w:r><w:t>Hel</w:t></w:r><w:r><w:t>lo</w:t></w:r></w:p>"),
              (Units{{S + "Document", "Hello"}}));
    EXPECT_EQ(units("<w:p><w:r><w:t>Hel</w:t><w:br/><w:t>lo</w:t><w:tab/><w:t>x</w:t></w:r></w:p>"),
              (Units{{S + "Document", "Hel\nlo\tx"}}));
    // Deleted text is no body text; inserted text is. Field codes add nothing. The tab-stop
    // definitions' tabs vanish in the trimming.
    EXPECT_EQ(units("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
                    "<w:del><w:r><w:delText>old </w:delText></w:r></w:del>"
                    "<w:ins><w:r><w:t>new</w:t></w:r></w:ins>"
                    "<w:r><w:instrText> PAGE </w:instrText></w:r></w:p>"),
              (Units{{S + "Document", "new"}}));
    // Table cells give one paragraph each, in reading order.
    EXPECT_EQ(units("<w:tbl><w:tr><w:tc>" + para("a1") + "</w:tc><w:tc>" + para("b1") +
                    "</w:tc></w:tr><w:tr><w:tc>" + para("a2") + "</w:tc></w:tr></w:tbl>"),
              (Units{{S + "Document", "a1\n\nb1\n\na2"}}));
}

TEST_F(DocxParserTest, TextBoxesAreReadOnceWithoutLosingTheSurroundingText) {
    // The same box goes into the Choice and the Fallback branch, so reading both would show
    // "Inside box" twice.
    const std::string box = "<w:txbxContent>" + para("Inside box") + "</w:txbxContent>";
    const std::string body = "<w:p><w:r><w:t>Before</w:t></w:r><w:r><mc:AlternateContent>"
                             "<mc:Choice Requires=\"wps\"><w:drawing><wps:txbx>" +
                             box +
                             "</wps:txbx></w:drawing></mc:Choice>"
                             "<mc:Fallback><w:pict><v:textbox>" +
                             box +
                             "</v:textbox></w:pict></mc:Fallback>"
                             "</mc:AlternateContent></w:r><w:r><w:t>After</w:t></w:r></w:p>" +
                             para("Next");
    // The box's paragraph ends while the outer one is still open, so it comes out first. The outer
    // paragraph then keeps its text from both sides of the box, "Before" and "After", as one
    // piece.
    EXPECT_EQ(units(body), (Units{{S + "Document", "Inside box\n\nBeforeAfter\n\nNext"}}));
    // A heading style inside the box belongs to the box's paragraph only.
    const std::string headingBox = "<w:p><w:r><w:t>Outer</w:t></w:r><w:r><w:txbxContent>" +
                                   para("Boxed", "Heading1") + "</w:txbxContent></w:r></w:p>";
    // "Boxed" is emitted before "Outer" and opens the section, so "Outer" lands in it as plain
    // text without becoming a heading itself.
    EXPECT_EQ(units(para("Lead") + headingBox),
              (Units{{S + "Document", "Lead"}, {S + "Boxed", "Boxed\n\nOuter"}}));
}

TEST_F(DocxParserTest, FootnotesAndEndnotes) {
    ZipWriter zip;
    zip.add("word/document.xml", document(para("Body")));
    // Paragraphs within one note are joined by a space, separate notes by a blank line. Note 5 is
    // blank and leaves no label behind, and a note without an id is labelled "[Footnote]" with no
    // number. Unlike in the body, deleted text is kept here: note 4 reads "Kept and deleted".
    zip.add("word/footnotes.xml",
            notes("footnote", separators + "<w:footnote w:id=\"3\">" + para("See the agreement.") +
                                  para("Clause 4 applies.") +
                                  "</w:footnote>"
                                  "<w:footnote w:id=\"4\"><w:p><w:r><w:t>Kept</w:t></w:r>"
                                  "<w:del><w:r><w:delText> and deleted</w:delText></w:r></w:del>"
                                  "</w:p></w:footnote>"
                                  "<w:footnote w:id=\"5\">" +
                                  para("  ") +
                                  "</w:footnote>"
                                  "<w:footnote>" +
                                  para("No id") + "</w:footnote>"));
    zip.add("word/endnotes.xml",
            notes("endnote", "<w:endnote w:id=\"1\">" + para("End.") + "</w:endnote>"));
    EXPECT_EQ(badgesAndTexts(parse(zip)),
              (Units{{S + "Document", "Body"},
                     {S + "Footnotes", "[Footnote 3] See the agreement. Clause 4 applies.\n\n"
                                       "[Footnote 4] Kept and deleted\n\n[Footnote] No id"},
                     {S + "Endnotes", "[Endnote 1] End."}}));
}

TEST_F(DocxParserTest, NotesPartsThatGiveNothingAreSkipped) {
    struct Case {
        const char* what;
        std::string footnotes;
    };
    // A notes part that cannot be read costs only the notes: the body still arrives and nothing is
    // thrown. A malformed word/document.xml, by contrast, fails the import, as the Failures test
    // shows.
    for (const Case& c :
         {Case{"only separators", notes("footnote", separators)},
          Case{"malformed", "<w:footnotes><w:footnote w:id=\"2\">"},
          Case{"endnote elements in the footnotes part",
               notes("footnote", "<w:endnote w:id=\"2\">" + para("x") + "</w:endnote>")}}) {
        ZipWriter zip;
        zip.add("word/document.xml", document(para("Body")));
        zip.add("word/footnotes.xml", c.footnotes);
        EXPECT_EQ(badgesAndTexts(parse(zip)), (Units{{S + "Document", "Body"}})) << c.what;
    }
}

TEST_F(DocxParserTest, ChunkIndicesRunOnAcrossSections) {
    std::string long1;
    std::string long2;
    for (int i = 0; i < 120; ++i) {
        // Each sentence has 40 to 43 characters, so 120 of them give about 5000 per section,
        // enough to have it split into several chunks.
        long1 += para("First section sentence number " + std::to_string(i) + " is here.");
        long2 += para("Second section sentence number " + std::to_string(i) + " is here.");
    }
    std::vector<DocumentChunk> chunks =
        parse(ZipWriter().add("word/document.xml", document(para("One", "Heading1") + long1 +
                                                            para("Two", "Heading1") + long2)));
    // Must be an ASSERT: front() and back() below are undefined on an empty vector. More than four
    // chunks from two sections also proves that at least one section was split, without which the
    // index check would show little.
    ASSERT_GT(chunks.size(), 4u);
    EXPECT_EQ(test::indexProblems(chunks, "doc"), "");
    EXPECT_EQ(chunks.front().anchor, SemanticAnchor::heading("One"));
    EXPECT_EQ(chunks.back().anchor, SemanticAnchor::heading("Two"));
}

TEST_F(DocxParserTest, Failures) {
    std::filesystem::path missing = dir.file("missing.docx");
    OfficeParserError notFound = thrown([&] { parser.parseDocx(missing, "d"); });
    EXPECT_EQ(notFound, OfficeParserError::fileNotFound(missing));
    EXPECT_TRUE(notFound.errorDescription().ends_with(missing.string()));

    std::filesystem::path text = dir.write("text.docx", "just text");
    using Parse = std::vector<DocumentChunk> (OfficeDocumentParser::*)(
        const std::filesystem::path&, const std::string&, std::stop_token) const;
    // The casts need the three methods to share one signature, including const and the stop token.
    // Inside the loop, parse names the member pointer and hides the fixture's parse().
    for (Parse parse :
         {Parse(&OfficeDocumentParser::parseDocx), Parse(&OfficeDocumentParser::parseXlsx),
          Parse(&OfficeDocumentParser::parsePptx)}) {
        // Default arguments do not apply to a call through a member pointer, so the stop token is
        // passed as {}.
        OfficeParserError e = thrown([&] { (parser.*parse)(text, "d", {}); });
        EXPECT_EQ(e.errorDescription(),
                  "Invalid Office document archive: The file is not a valid ZIP "
                  "archive or the central directory was not found.");
    }

    std::filesystem::path other = ZipWriter().add("readme.txt", "hi").writeTo(dir.file("o.docx"));
    EXPECT_EQ(thrown([&] { parser.parseDocx(other, "d"); }),
              OfficeParserError::missingContent("word/document.xml not found"));
    // The same readable archive without Office parts is an error for DOCX but an empty result for
    // XLSX and PPTX.
    EXPECT_TRUE(parser.parseXlsx(other, "d").empty());
    EXPECT_TRUE(parser.parsePptx(other, "d").empty());

    // A body that is not well-formed, or that tries an entity bomb, fails the import with the
    // parser's message; neither exhausts memory.
    std::string bomb = test::billionLaughsDoctype("w:document") +
                       "<w:document><w:body><w:p><w:r><w:t>&lol9;</w:t></w:r></w:p></w:body>"
                       "</w:document>";
    for (const std::string& body : {std::string("<w:document><w:body><w:p></w:body>"), bomb}) {
        // These bodies bypass document(), since a DOCTYPE has to stand before the root element and
        // the helper would put it inside.
        OfficeParserError e = thrown([&] { parse(ZipWriter().add("word/document.xml", body)); });
        EXPECT_EQ(e.code(), OfficeParserError::Code::parsingFailed);
        EXPECT_FALSE(e.message().empty());
    }
}

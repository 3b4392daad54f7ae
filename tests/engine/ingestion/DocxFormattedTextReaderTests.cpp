/*
 * Checks that a Word document read with its formatting has the same paragraphs as the importer
 * keeps. A body reaches the reader either as bare XML through readBody, which gives nothing when
 * it cannot be read, or as a whole package through read, which throws. The result is written out
 * as a short text by describe, or reduced to trimmed paragraphs and set against what the
 * importer's XML handler collects. Small bodies written in the tests check single rules, corpus
 * files check real documents, and the last test compares the errors of both readers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KestrovaEngine/ingestion/DocxFormattedTextReader.h"
#include "KestrovaEngine/ingestion/DocxRunsXMLDelegate.h"
#include "KestrovaEngine/ingestion/DocxXMLDelegate.h"
#include "KestrovaEngine/ingestion/MarkupCompatibilityFilter.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"
#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "tests/engine/ingestion/FormattedTextDescription.h"
#include "tests/support/TempDir.h"
#include "tests/support/Thrown.h"
#include "tests/support/XmlBombs.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::describe;
namespace fs = std::filesystem;

namespace {

const fs::path corpus = VANTOREL_CORPUS_DIR;

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Wraps body content in a full part and declares the prefixes w, mc, wp, a and r, without which
// the XML in the cases would use undeclared names. The closing section properties are no paragraph
// and must not show in a result.
std::string document(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)" +
           body + "<w:sectPr/></w:body></w:document>";
}

// No style sheet is passed, so the results show only what the body itself says.
std::string describeBody(const std::string& body) {
    std::optional<FormattedDocument> read =
        DocxFormattedTextReader::readBody(bytes(document(body)));
    return read ? describe(*read) : "(unreadable)";
}

// The paragraphs the importer keeps from a body part, and the same taken from the formatted
// reading (trimmed, empty ones left out): the texts that chunks and the viewer share.
std::vector<std::string> importedParagraphs(const Bytes& body) {
    DocxXMLDelegate handler;
    MarkupCompatibilityFilter filter(handler);
    EXPECT_TRUE(XmlEventParser::parse(body, filter).succeeded);
    std::vector<std::string> out;
    for (const DocxXMLDelegate::Paragraph& paragraph : handler.paragraphs) {
        out.push_back(paragraph.text);
    }
    return out;
}

std::vector<std::string> shownParagraphs(const FormattedDocument& document) {
    std::vector<std::string> out;
    for (const FormattedParagraph* paragraph : document.paragraphs()) {
        // Blank paragraphs, such as empty table cells, exist in the formatted reading but not in
        // the importer's list, so they are dropped after trimming. Without this step the two lists
        // would differ in length.
        std::string text = unicode::trim(paragraph->text());
        if (!text.empty()) {
            out.push_back(std::move(text));
        }
    }
    return out;
}

fs::path corpusFile(const std::string& name) {
    // Takes the first file of that name in directory order, which is unspecified, so a name should
    // occur once in the corpus. A missing one marks the test as failed but does not stop it, and
    // the caller goes on with an empty path.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.path().filename() == name) {
            return entry.path();
        }
    }
    ADD_FAILURE() << name << " not in the corpus";
    return {};
}

} // namespace

TEST(DocxFormattedTextReader, ShowsEveryParagraphTheImporterKeepsInItsOrderAcrossTheCorpus) {
    std::size_t checked = 0;
    for (const char* folder : {"docx-mammoth", "docx-python-docx"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus / folder)) {
            if (entry.path().extension() != ".docx") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            ZipArchive archive = OfficePackage::open(entry.path());
            PackagePartReader parts = OfficePackage::partReader(archive);
            std::optional<Bytes> body = parts.readOnce("word/document.xml");
            if (!body) {
                continue; // a strict-format package names its body otherwise
            }
            // Both readings start from the same bytes of the body part, so a difference can only
            // come from the readers, not from opening the package.
            std::optional<FormattedDocument> shown = DocxFormattedTextReader::readBody(*body);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shownParagraphs(*shown), importedParagraphs(*body));
            ++checked;
        }
    }
    // Without this lower limit the test would pass even if the folders held no readable document,
    // since the loop would then compare nothing.
    EXPECT_GT(checked, 50u);
}

TEST(DocxFormattedTextReader, ReadsTheFormattingRealWordFilesCarry) {
    struct Case {
        const char* file;
        const char* expected;
    };
    // In these texts braces follow the run they describe: b, i, u and s are bold, italic,
    // underline and strike, and c= is a colour. A slash parts blocks, T(...) is a table with a bar
    // between cells and a semicolon between rows, and [Heading1:1] gives a paragraph's style id
    // and heading level. So "The {b}Sunset{b u}" is a bold run followed by a bold, underlined one.
    const Case cases[] = {
        {"underline.docx", "The {b}Sunset{b u} Tree{b}"},
        {"strikethrough.docx", "Today's Special: Salmon{s} Sold out"},
        {"tables.docx", "Above / T(Top left | Top right ; Bottom left | Bottom right) / Below"},
        {"par-known-paragraphs.docx",
         "[Heading1:1] Heading Paragraph{b c=365F91} / Normal paragraph"},
        {"run-char-style.docx", "First run having no directly-applied character style. Next "
                                "run having Emphasis character style. {i}Last run having "
                                "Strong style.{b}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(describe(DocxFormattedTextReader::read(corpusFile(c.file))), c.expected);
    }
}

TEST(DocxFormattedTextReader, ReadsColoursAndHighlightsAsRGB) {
    FormattedDocument colours = DocxFormattedTextReader::read(corpusFile("fnt-color.docx"));
    std::string described = describe(colours);
    // Automatic colour is read as no colour at all, and the theme colour arrives as the RGB value
    // 4F81BD.
    EXPECT_NE(described.find("Text with no color Text with auto color Text with RGB color "
                             "{c=008000}Text with theme color{c=4F81BD}"),
              std::string::npos)
        << described;

    FormattedDocument highlights =
        DocxFormattedTextReader::read(corpusFile("txt-font-highlight-color.docx"));
    // Three blocks are needed for the indexes below, and std::get throws if one of them is not a
    // paragraph.
    ASSERT_GE(highlights.blocks.size(), 3u);
    EXPECT_EQ(describe(std::get<FormattedParagraph>(highlights.blocks[0])),
              "A paragraph having background color No Color");
    EXPECT_EQ(describe(std::get<FormattedParagraph>(highlights.blocks[1])),
              "A paragraph having background color Yellow{bg=FFFF00}");
    EXPECT_EQ(describe(std::get<FormattedParagraph>(highlights.blocks[2])),
              "A paragraph having background color Bright Green{bg=00FF00}");
}

TEST(DocxFormattedTextReader, ReadsRunAndParagraphProperties) {
    struct Case {
        const char* what;
        std::string body;
        const char* expected;
    };
    // A property's value can switch it off: of the five in the first case only i and dstrike stay,
    // and a double strike shows as s, giving "x{i s}". Outline levels count from 0, so the value 1
    // makes heading 2, while the style id "heading 3" gives its number directly. The text box's
    // paragraph ends while the one around it is still open, which puts "boxed" ahead of "before
    // after".
    const Case cases[] = {
        {"a property switched off by its value",
         "<w:p><w:r><w:rPr><w:b w:val=\"0\"/><w:i w:val=\"true\"/><w:u w:val=\"none\"/>"
         "<w:strike w:val=\"false\"/><w:dstrike/></w:rPr><w:t>x</w:t></w:r></w:p>",
         "x{i s}"},
        {"the paragraph mark's properties format no text",
         "<w:p><w:pPr><w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr></w:pPr>"
         "<w:r><w:t>plain</w:t></w:r></w:p>",
         "plain"},
        {"runs do not inherit from the run before",
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>", "a{b}b"},
        {"tabs, breaks and tab stops",
         "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
         "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p>",
         "a\tb\nc"},
        {"a highlight wins over the run's shading, paragraph shading is the paragraph's",
         "<w:p><w:pPr><w:shd w:val=\"clear\" w:fill=\"D9D9D9\"/></w:pPr>"
         "<w:r><w:rPr><w:highlight w:val=\"cyan\"/><w:shd w:fill=\"FF0000\"/></w:rPr>"
         "<w:t>hi</w:t></w:r><w:r><w:rPr><w:shd w:fill=\"00ff00\"/></w:rPr><w:t>sh</w:t>"
         "</w:r><w:r><w:rPr><w:shd w:fill=\"auto\"/><w:color w:val=\"auto\"/></w:rPr>"
         "<w:t>auto</w:t></w:r></w:p>",
         "[^D9D9D9] hi{bg=00FFFF}sh{bg=00FF00}auto"},
        {"heading levels from the style id and the outline level",
         "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:t>T</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:pStyle w:val=\"heading 3\"/></w:pPr><w:r><w:t>H</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/><w:outlineLvl w:val=\"1\"/></w:pPr>"
         "<w:r><w:t>O</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:pStyle w:val=\"BodyText\"/></w:pPr><w:r><w:t>B</w:t></w:r></w:p>",
         "[Title:1] T / [heading 3:3] H / [Quote:2] O / [BodyText:0] B"},
        {"formatting before a tracked change is not what is shown",
         "<w:p><w:r><w:rPr><w:i/><w:rPrChange w:id=\"1\" w:author=\"A\"><w:rPr><w:b/></w:rPr>"
         "</w:rPrChange></w:rPr><w:t>now</w:t></w:r></w:p>",
         "now{i}"},
        {"a drawing is dropped, its text box's paragraph comes first",
         "<w:p><w:r><w:t>before </w:t></w:r><w:r><w:drawing><wp:inline><a:graphic>"
         "<a:graphicData><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p>"
         "</w:txbxContent></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t>after</w:t></w:r></w:p>",
         "boxed / before after{b}"},
        {"a table in a cell is read as that cell's paragraphs",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r>"
         "<w:t>in1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>in2</w:t></w:r></w:p></w:tc>"
         "</w:tr></w:tbl></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>",
         "T(a / in1 / in2 | )"},
        {"alternate content is read once",
         "<w:p><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:r><w:t>one</w:t></w:r>"
         "</mc:Choice><mc:Fallback><w:r><w:t>two</w:t></w:r></mc:Fallback>"
         "</mc:AlternateContent></w:p>",
         "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeBody(c.body), c.expected);
    }
}

TEST(DocxFormattedTextReader, TakesWhatTheStylesSayUnderTheRunsOwnProperties) {
    // The sheet gives a document-wide colour 111111, a default paragraph style with the shading
    // EEEEEE, and a chain: Zitat is based on berschrift2, and that on Standard. A and B name each
    // other as base, so a reader that followed bases without noticing the repeat would never end.
    // The id berschrift2 does not say heading, only its name "heading 2" does.
    const std::string styles =
        R"(<?xml version="1.0"?><w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:color w:val=\"111111\"/></w:rPr></w:rPrDefault>"
        "</w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Standard\"><w:name "
        "w:val=\"Normal\"/><w:pPr><w:shd w:fill=\"EEEEEE\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"berschrift2\"><w:name w:val=\"heading 2\"/>"
        "<w:basedOn w:val=\"Standard\"/><w:rPr><w:b/><w:color w:val=\"2E74B5\"/></w:rPr>"
        "</w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Zitat\"><w:basedOn w:val=\"berschrift2\"/>"
        "<w:pPr><w:outlineLvl w:val=\"9\"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:basedOn w:val=\"B\"/><w:rPr><w:u "
        "w:val=\"single\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:basedOn w:val=\"A\"/><w:rPr>"
        "<w:strike/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Fett\"><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:tblStylePr w:type=\"firstRow\">"
        "<w:rPr><w:b/></w:rPr></w:tblStylePr></w:style></w:styles>";
    struct Case {
        const char* what;
        std::string body;
        const char* expected;
    };
    // Layers apply from the bottom up: document defaults, paragraph style with its bases,
    // character style, then the run. The run h takes bold and 2E74B5 from berschrift2 over 111111,
    // while x turns bold off and keeps the colour. Zitat keeps both and adds italic, but its
    // outline level 9 resets the heading to 0. A and B contribute u and s, and show no shading as
    // neither leads to Standard.
    const Case cases[] = {
        {"the default paragraph style and the document defaults",
         "<w:p><w:r><w:t>n</w:t></w:r></w:p>", "[^EEEEEE] n{c=111111}"},
        {"a heading known by its name, its base folded in, the run's own property on top",
         "<w:p><w:pPr><w:pStyle w:val=\"berschrift2\"/></w:pPr><w:r><w:t>h</w:t></w:r><w:r>"
         "<w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
         "[berschrift2:2 ^EEEEEE] h{b c=2E74B5}x{c=2E74B5}"},
        {"an outline level of body text ends the heading its base makes",
         "<w:p><w:pPr><w:pStyle w:val=\"Zitat\"/><w:shd w:fill=\"auto\"/></w:pPr><w:r>"
         "<w:t>q</w:t></w:r></w:p>",
         "[Zitat:0] q{b i c=2E74B5}"},
        {"styles based on each other in a circle",
         "<w:p><w:pPr><w:pStyle w:val=\"A\"/></w:pPr><w:r><w:t>c</w:t></w:r></w:p>",
         "[A:0] c{u s c=111111}"},
        {"a character style under the run's own properties, a missing one adds nothing",
         "<w:p><w:r><w:rPr><w:rStyle w:val=\"Fett\"/><w:i/></w:rPr><w:t>f</w:t></w:r><w:r><w:rPr>"
         "<w:rStyle w:val=\"Missing\"/></w:rPr><w:t>m</w:t></w:r></w:p>",
         "[^EEEEEE] f{b i c=111111}m{c=111111}"},
        {"a table style's conditional formatting is not read",
         "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tr><w:tc><w:p><w:r><w:t>t"
         "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
         "T([^EEEEEE] t{c=111111})"},
    };
    DocxStyleSheet sheet = DocxStyleSheet::read(bytes(styles));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<FormattedDocument> read =
            DocxFormattedTextReader::readBody(bytes(document(c.body)), sheet);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.expected);
    }
}

TEST(DocxFormattedTextReader, PlainTextIsTheParagraphsInReadingOrderOnePerLine) {
    // The empty paragraph has to survive as an empty line, which gives the two line breaks after
    // the first text. Cells follow in row order, a line each, so the result has five lines.
    std::optional<FormattedDocument> read = DocxFormattedTextReader::readBody(bytes(document(
        "<w:p><w:r><w:t>Caf\u00e9 \U0001F600</w:t></w:r></w:p><w:p/>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
        "<w:t>y</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>end</w:t></w:r></w:p>")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plainText(), "Caf\u00e9 \U0001F600\n\nx\ny\nend");
}

TEST(DocxFormattedTextReader, AppendsTheNotesAsTheImporterLabelsThem) {
    // Goes through read with a whole file, since a package stores its notes in a part apart from
    // the body that readBody gets.
    FormattedDocument read = DocxFormattedTextReader::read(corpusFile("footnotes.docx"));
    std::vector<std::string> paragraphs = shownParagraphs(read);
    ASSERT_FALSE(paragraphs.empty());
    EXPECT_TRUE(paragraphs.back().starts_with("[Footnote ")) << paragraphs.back();
}

TEST(DocxFormattedTextReader, RefusesWhatTheImporterRefusesWithTheSameError) {
    // Unclosed elements give no document at all, rather than the part read so far.
    EXPECT_FALSE(DocxFormattedTextReader::readBody(bytes("<w:document><w:body><w:p>")));
    // Nested entities like these grow many times over at each level when expanded, so the body is
    // refused instead of read.
    EXPECT_FALSE(DocxFormattedTextReader::readBody(
        bytes(test::billionLaughsDoctype("w:document") + "<w:document>&lol9;</w:document>")));

    test::TempDir dir;
    test::ZipWriter overlapping;
    overlapping.add("word/glossary.xml", "<w:glossaryDocument/>");
    // The body is made to point at entry 0, so the glossary part has to be added first.
    test::ZipWriter::Entry body("word/document.xml", document(""));
    body.dataOfEntry = 0; // its record names the data of a part neither reader reads
    overlapping.add(body);
    struct Case {
        const char* what;
        fs::path file;
    };
    const Case cases[] = {
        {"no body", test::ZipWriter().add("word/other.xml", "<x/>").writeTo(dir.file("a.docx"))},
        {"a malformed body",
         test::ZipWriter().add("word/document.xml", "<w:document><w:p>").writeTo(dir.file("b"))},
        {"a body sharing another part's data", overlapping.writeTo(dir.file("c.docx"))},
        {"no ZIP archive",
         [&] {
             // The temporary stream closes at the end of this statement, so the file is complete
             // before its path is returned.
             std::ofstream(dir.file("d.docx")) << "not a zip";
             return dir.file("d.docx");
         }()},
        {"no file", dir.file("none.docx")},
    };
    OfficeDocumentParser importer(500, 50, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<OfficeParserError> imported =
            test::thrownError<OfficeParserError>([&] { importer.parseDocx(c.file, "d"); });
        std::optional<OfficeParserError> shown =
            test::thrownError<OfficeParserError>([&] { DocxFormattedTextReader::read(c.file); });
        // Both must have thrown before the errors are compared, as a reader that accepted the file
        // leaves its optional empty.
        ASSERT_TRUE(imported);
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, *imported);
    }
}

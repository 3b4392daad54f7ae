/*
 * Checks that the formatted RTF reader recovers text, character formatting and paragraph
 * properties, and that its plain text equals that of RTFTextReader. Samples in the style of three
 * word processors and a table of small edge cases go through describeRTF(), which turns the result
 * into a compact string to compare. The last test runs the same inputs, together with two fixture
 * files, through both readers. A new row in formattingCases() is therefore checked for its
 * formatting and for agreement between the readers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/RTFFormattedTextReader.h"
#include "KestrovaEngine/ingestion/RTFTextReader.h"
#include "tests/engine/ingestion/FormattedTextDescription.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using kestrova::test::describe;
namespace fs = std::filesystem;

namespace {

// As Word writes it: every run in its own group with associated-font words, styles given by
// number with their outline level, "\par" inside the run's group, rows ending in "\row".
const std::string wordRTF =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff31507\\deff0\\deflang1033"
    "{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}"
    "Times New Roman;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
    "\\red217\\green217\\blue217;\\ctextone\\ctint255\\cshade255\\red46\\green116\\blue181;}\r\n"
    "{\\stylesheet{\\ql \\snext0 Normal;}{\\s1\\ql \\outlinelevel0 \\sbasedon0 heading 1;}}\r\n"
    "{\\*\\generator Microsoft Word 16.0;}{\\info{\\author A}}\\paperw12240\\paperh15840\r\n"
    "\\pard\\plain \\ltrpar\\s1\\ql \\keepn\\outlinelevel0\\rin0\\lin0\\itap0 \\rtlch\\fcs1 "
    "\\af31503\\afs32 \\ltrch\\fcs0 \\fs32\\cf5 {\\rtlch\\fcs1 \\af31503 \\ltrch\\fcs0 "
    "\\insrsid1 Agreement}{\\rtlch\\fcs1 \\af31503 \\ltrch\\fcs0 \\insrsid1 \\par }\r\n"
    "\\pard\\plain \\ltrpar\\ql \\rtlch\\fcs1 \\af31507\\afs22 \\ltrch\\fcs0 \\fs22 "
    "{\\rtlch\\fcs1 \\ab\\af31507 \\ltrch\\fcs0 \\b\\insrsid1 Bold}{\\insrsid1  and }"
    "{\\rtlch\\fcs1 \\ai\\af31507 \\ltrch\\fcs0 \\i\\insrsid1 italic}{\\insrsid1 , }"
    "{\\ltrch\\fcs0 \\ul\\insrsid1 under}{\\insrsid1 , }{\\ltrch\\fcs0 \\strike\\insrsid1 "
    "struck}{\\insrsid1 , }{\\ltrch\\fcs0 \\cf2\\insrsid1 red}{\\insrsid1 , }"
    "{\\ltrch\\fcs0 \\highlight3\\insrsid1 marked}{\\insrsid1 , }{\\ltrch\\fcs0 "
    "\\chcbpat4\\insrsid1 shaded}{\\insrsid1 \\tab caf\\'e9\\line next\\par }\r\n"
    "\\trowd \\irow0\\irowband0\\ltrrow\\trgaph108\\trleft-108\\cellx4680\\cellx9360"
    "\\pard\\plain \\ltrpar\\ql \\intbl {\\b\\insrsid1 A1}{\\insrsid1 \\cell B1\\cell }"
    "\\pard\\plain \\ltrpar\\intbl {\\insrsid1 \\trowd \\irow0\\cellx4680\\cellx9360\\row }"
    "\r\n\\pard \\ltrpar\\ql {\\insrsid1 \\par }}";

// As TextEdit writes it: bold and italic also through font variants, an expanded colour table
// beside the plain one, formatting switched off by "\b0", paragraphs ended by an escaped line end.
const std::string textEditRTF =
    "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n"
    "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;"
    "\\f1\\fswiss\\fcharset0 Helvetica-Bold;\\f2\\fswiss\\fcharset0 Helvetica-Oblique;}\n"
    "{\\colortbl;\\red255\\green255\\blue255;\\red251\\green2\\blue7;\\red255\\green251\\blue0;}\n"
    "{\\*\\expandedcolortbl;;\\cssrgb\\c100000\\c14913\\c0;\\cssrgb\\c100000\\c98000\\c0;}\n"
    "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
    "\\pard\\tx566\\tx1133\\pardirnatural\\partightenfactor0\n\n"
    "\\f0\\fs24 \\cf0 Plain \n\\f1\\b bold\n\\f0\\b0  \n\\f2\\i italic\n\\f0\\i0  \\cf2 red\\cf0  "
    "\\ul under\\ulnone  \\strike \\strikec0 struck\\strike0\\striked0 \\\n"
    "Z\\'fcrich \\'96 second\\\n}";

// As LibreOffice writes it: paragraph style numbers with outline levels, runs in groups, the
// underline colour beside the underline, character shading by pattern colour.
const std::string libreOfficeRTF =
    "{\\rtf1\\ansi\\deff3\\adeflang1025\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f4\\fswiss\\fprq2\\fcharset0 "
    "DejaVu Sans;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
    "\\red255\\green255\\blue0;}\n"
    "{\\stylesheet{\\s0\\snext0 Normal;}{\\s1\\sbasedon15\\snext16\\ilvl0\\outlinelevel0 "
    "Heading 1;}}{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64}\\deftab709\n"
    "\\pard\\plain \\s1\\rtlch\\af6\\afs36\\ab \\ltrch\\hich\\af4\\loch\\ilvl0\\outlinelevel0"
    "\\sb240\\sa120\\keepn\\f4\\fs36\\b\\ql\\ltrpar{\\loch Heading One}\n"
    "\\par \\pard\\plain \\s16\\rtlch\\af6\\afs24 \\ltrch\\loch\\sl276\\slmult1\\f3\\fs24\\ql"
    "\\ltrpar{\\loch Normal }{\\b\\ab\\loch bold}{\\loch  }{\\cf6\\loch red}{\\loch  }"
    "{\\ul\\ulc0\\loch under}{\\loch  }{\\strike\\loch struck}{\\loch  }{\\chcbpat7\\loch "
    "shaded}{\\loch  }{\\highlight7\\loch marked}\n\\par }";

// Joins the copies without a separator; zero copies give an empty string. The deep nesting case
// uses it to open and close 20,000 groups.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t k = 0; k < times; ++k) {
        out += piece;
    }
    return out;
}

// Input that the reader refuses becomes the text "(not RTF)", so refusals can sit in the same
// tables as ordinary results and cannot be confused with an empty document.
std::string describeRTF(const std::string& rtf) {
    std::optional<FormattedDocument> read = RTFFormattedTextReader::read(rtf);
    return read ? describe(*read) : "(not RTF)";
}

struct Case {
    const char* what;
    std::string rtf;
    // Written in the notation of describe(): a tag in braces follows the run it belongs to, and
    // plain text has none. " / " stands at a paragraph end, and a prefix such as "[s2:2]" gives
    // the style number and the outline level counted from 1, with 0 for no level. "^" introduces
    // the paragraph's shading colour.
    const char* expected;
};

// The table is built on the first call and lives until the program ends, so both tests that use it
// can hold the reference.
const std::vector<Case>& formattingCases() {
    // In "\b0  rest" the first space ends the control word and the second is text, hence "{b}
    // rest". Colour index 7 lies outside a table of two entries, so "z" falls back to the default
    // like "d". "\outlinelevel1" appears as level 2, and "\pard" clears style and shading, which
    // leaves "Last" without a prefix. The 20,000 nested groups would strain a reader that recursed
    // once per group; after the last one closes, " after" must be plain again.
    static const std::vector<Case> cases = {
        {"a group's formatting ends with it", "{\\rtf1 {\\b bold {\\i both} bold} plain}",
         "bold {b}both{b i} bold{b} plain"},
        {"\\plain resets, \\b0 switches off", "{\\rtf1\\b\\i x\\plain y\\b z\\b0 w}",
         "x{b i}yz{b}w"},
        {"colour indexes outside the table are the default",
         "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 r\\cf0 d\\cf7 z\\highlight1 h}",
         "r{c=FF0000}dzh{bg=FF0000}"},
        {"bytes before a change keep the format they stood in",
         "{\\rtf1\\ansi\\b caf\\'e9\\b0  rest}", "caf\u00E9{b} rest"},
        {"the underline colour neither sets nor ends underline",
         "{\\rtf1\\ulc2 a\\ul\\ulc1 u\\uldb d\\ulnone n}", "aud{u}n"},
        {"a mark in a skipped destination ends no paragraph",
         "{\\rtf1 a{\\*\\unknown x\\par y}{\\pict\\par}b\\par c}", "ab / c"},
        {"a paragraph takes the properties at its end, shading included",
         "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\pard\\s2\\outlinelevel1 Sub\\par"
         "\\pard\\cbpat1 Body\\par\\pard Last}",
         "[s2:2] Sub / [^010203] Body / Last"},
        {"unbalanced groups end where they stand", "{\\rtf1 {\\b open", "open{b}"},
        {"nesting far deeper than any document's",
         "{\\rtf1 " + repeated("{\\b\\i ", 20'000) + "x" + repeated("}", 20'000) + " after}",
         "x{b i} after"},
        {"not RTF", "plain words", "(not RTF)"},
    };
    return cases;
}

} // namespace

TEST(RTFFormattedTextReader, ReadsWhatWordTextEditAndLibreOfficeWrite) {
    // Colours are looked up by index, where the empty first entry is 0: Word's "\cf5" reaches red
    // 46, green 116, blue 181, which is 2E74B5. TextEdit's red is FB0207, from the plain table and
    // not from the expanded one. A table cell ends in a tab and the row ends the paragraph. Style
    // 16 has no outline level, so it reads "[s16:0]". The LibreOffice heading is bold because its
    // run group inherits "\b" from the paragraph. A closing paragraph mark leaves " / " at the
    // end.
    const Case cases[] = {
        {"Word", wordRTF,
         "[s1:1] Agreement{c=2E74B5} / Bold{b} and italic{i}, under{u}, struck{s}, "
         "red{c=FF0000}, marked{bg=FFFF00}, shaded{bg=D9D9D9}\tcaf\u00E9\nnext / "
         "A1{b}\tB1\t /  / "},
        {"TextEdit", textEditRTF,
         "Plain bold{b} italic{i} red{c=FB0207} under{u} struck{s} / "
         "Z\u00FCrich \u2013 second / "},
        {"LibreOffice", libreOfficeRTF,
         "[s1:1] Heading One{b} / [s16:0] Normal bold{b} red{c=FF0000} under{u} struck{s} "
         "shaded{bg=FFFF00} marked{bg=FFFF00} / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT lets the remaining samples run after a mismatch, and the trace names the one that
        // failed.
        EXPECT_EQ(describeRTF(c.rtf), c.expected);
    }
}

TEST(RTFFormattedTextReader, ReadsFormattingEdgeCases) {
    for (const Case& c : formattingCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeRTF(c.rtf), c.expected);
    }
}

// The viewer finds a cited passage in the text it shows, and the chunks were cut from the
// importer's text: the two must be the same characters.
TEST(RTFFormattedTextReader, PlainTextIsTheImportersTextCharacterForCharacter) {
    std::vector<std::string> documents = {wordRTF, textEditRTF, libreOfficeRTF};
    // The row that is not RTF comes along too, so both readers also have to agree on what they
    // refuse.
    for (const Case& c : formattingCases()) {
        documents.push_back(c.rtf);
    }
    // These two are read from disk, so the build has to define the fixture directory and the files
    // have to be there.
    for (const char* fixture : {"memo.rtf", "libreoffice.rtf"}) {
        documents.push_back(
            test::readFile(fs::path(VANTOREL_FIXTURES_DIR) / "ingestion" / fixture));
    }
    for (const std::string& rtf : documents) {
        // The inputs have no names here, so up to 60 leading bytes identify the one that failed;
        // shorter inputs are shown whole.
        SCOPED_TRACE(rtf.substr(0, 60));
        std::optional<FormattedDocument> read = RTFFormattedTextReader::read(rtf);
        std::optional<std::string> imported = RTFTextReader::plainText(rtf);
        // This has to be an ASSERT: the comparison below dereferences both results after testing
        // just one of them. A disagreement ends the test at this document.
        ASSERT_EQ(read.has_value(), imported.has_value());
        if (read) {
            EXPECT_EQ(read->plainText(), *imported);
        }
    }
}

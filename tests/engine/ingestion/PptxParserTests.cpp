/*
 * Builds small presentation archives from XML string helpers, parses them and compares the
 * resulting pairs of page badge and text with expected lists. Text is wrapped step by step:
 * paragraphs() feeds shape(), shapes go into slide() or notes(), and the finished parts go into a
 * ZipWriter. The fixture's units() then writes the archive to a temporary directory, parses it and
 * checks the chunk indexes before handing back the pairs. A badge gives a slide's position among
 * the slides present, which need not be the number in its part name.
 */
#include <gtest/gtest.h>

#include <string>

#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "tests/support/ChunkSummary.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::badgesAndTexts;
using kestrova::test::TempDir;
using kestrova::test::ZipWriter;
using Units = std::vector<std::pair<std::string, std::string>>;

namespace {

// Each text becomes a paragraph of its own with a single run. The text goes into the XML
// unescaped, so a caller must not pass a bare "&" or "<".
std::string paragraphs(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) {
        out += "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + t + "</a:t></a:r></a:p>";
    }
    return out;
}

// With the default empty placeholder the shape carries no placeholder element at all. A type such
// as "sldNum" or "ftr" adds one, which is what lets the notes tests tell page furniture from
// spoken text.
std::string shape(const std::vector<std::string>& texts, const std::string& placeholder = "") {
    std::string ph =
        placeholder.empty() ? "" : "<p:nvPr><p:ph type=\"" + placeholder + "\"/></p:nvPr>";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/>" + ph +
           "</p:nvSpPr><p:txBody><a:bodyPr/>" + paragraphs(texts) + "</p:txBody></p:sp>";
}

// The argument is inserted as raw XML, so it can hold tables, groups or several shapes; an empty
// string gives a well-formed slide without text.
std::string slide(const std::string& shapes) {
    return "<?xml version=\"1.0\"?><p:sld "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/"
           "main\"><p:cSld><p:spTree>" +
           shapes + "</p:spTree></p:cSld></p:sld>";
}

// The prefixes are bound to the short names "a" and "p" instead of the full namespace URIs that
// slide() uses, so the notes tests also need a parser that does not insist on those URIs.
std::string notes(const std::string& shapes) {
    return "<?xml version=\"1.0\"?><p:notes xmlns:a=\"a\" xmlns:p=\"p\"><p:cSld><p:spTree>" +
           shapes + "</p:spTree></p:cSld></p:notes>";
}

// The target is relative to the slide's folder: "../notesSlides/notesSlide9.xml" seen from
// ppt/slides means ppt/notesSlides/notesSlide9.xml. The layout relationship stands first, so
// taking the first target in the list would not find the notes.
std::string rels(const std::string& target) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "relationships/slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "relationships/notesSlide\" Target=\"" +
           target + "\"/></Relationships>";
}

class PptxParserTest : public ::testing::Test {
protected:
    TempDir dir;
    OfficeDocumentParser parser{500, 50, 50};

    Units units(const ZipWriter& zip) {
        std::vector<DocumentChunk> chunks =
            parser.parsePptx(zip.writeTo(dir.file("d.pptx")), "deck");
        // An empty string means that no problem was found. EXPECT is needed here because the
        // ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(test::indexProblems(chunks, "deck"), "");
        return badgesAndTexts(chunks);
    }
};

} // namespace

TEST_F(PptxParserTest, SlidesInNumberOrder) {
    ZipWriter zip;
    // The slides are added as 10, 2, 1. Sorting the names as text would put slide10 before slide2;
    // by number it comes last and gets "p. 3", its position.
    zip.add("ppt/slides/slide10.xml", slide(shape({"ten"})));
    zip.add("ppt/slides/slide2.xml", slide(shape({"two"})));
    // The archive holds no notesSlide9, so this relationship leads nowhere, and the slide is
    // expected with its own text and no notes heading.
    zip.add("ppt/slides/_rels/slide2.xml.rels", rels("../notesSlides/notesSlide9.xml"));
    zip.add("ppt/slides/slide1.xml", slide(shape({"one"})));
    zip.add("ppt/slideLayouts/slideLayout1.xml", slide(shape({"layout text"})));
    EXPECT_EQ(units(zip), (Units{{"p. 1", "one"}, {"p. 2", "two"}, {"p. 3", "ten"}}));

    ZipWriter gap;
    gap.add("ppt/slides/slide3.xml", slide(shape({"three"})));
    // Part names match whatever their case. With no slide1 in the archive, slide2 becomes "p. 1":
    // numbers that are absent leave no gap in the badges.
    gap.add("PPT/Slides/Slide2.XML", slide(shape({"two in capitals"})));
    EXPECT_EQ(units(gap), (Units{{"p. 1", "two in capitals"}, {"p. 2", "three"}}));
}

// A slide the directory lists twice is one slide, and a notes slide that two slides name is
// read for the first of them only.
TEST_F(PptxParserTest, EachSlideAndNotesPartIsReadOnce) {
    ZipWriter zip;
    zip.add("ppt/slides/slide1.xml", slide(shape({"one"})));
    // The later of two entries with the same name supplies the text, yet the pair takes up one
    // position, so slide2 is still "p. 2".
    zip.add("ppt/slides/slide1.xml", slide(shape({"one, listed again"})));
    zip.add("ppt/slides/_rels/slide1.xml.rels", rels("../notesSlides/notesSlide1.xml"));
    zip.add("ppt/slides/slide2.xml", slide(shape({"two"})));
    zip.add("ppt/slides/_rels/slide2.xml.rels", rels("../notesSlides/notesSlide1.xml"));
    zip.add("ppt/notesSlides/notesSlide1.xml", notes(shape({"Shared notes."})));
    EXPECT_EQ(units(zip), (Units{{"p. 1", "one, listed again\n\nSpeaker Notes:\nShared notes."},
                                 {"p. 2", "two"}}));
}

TEST_F(PptxParserTest, ShapesParagraphsAndTables) {
    ZipWriter zip;
    zip.add("ppt/slides/slide1.xml",
            slide(shape({"Revenue", "Costs"}) + shape({"Q3"}) +
                  "<p:graphicFrame><a:graphic><a:graphicData><a:tbl><a:tr><a:tc><a:txBody>" +
                  paragraphs({"cell 1"}) + "</a:txBody></a:tc><a:tc><a:txBody>" +
                  paragraphs({"cell 2"}) +
                  "</a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>" +
                  "<p:grpSp>" + shape({"grouped"}) + "</p:grpSp>" + shape({"7"}, "sldNum") +
                  "<p:sp><p:txBody><a:p><a:r><a:t>Run</a:t></a:r><a:br/><a:r><a:t>together</a:t>"
                  "</a:r><a:fld type=\"slidenum\"><a:t>7</a:t></a:fld></a:p><a:p><a:r><a:t> </a:t>"
                  "</a:r></a:p></p:txBody></p:sp>"));
    // Paragraphs are separated by a blank line, whether they come from one shape, different
    // shapes, table cells or a group. Runs, the line break and the field inside one paragraph join
    // with nothing between them, giving "Runtogether7", and the paragraph holding just a space
    // disappears. The "sldNum" shape keeps its "7" on a slide, unlike in notes.
    EXPECT_EQ(units(zip),
              (Units{{"p. 1", "Revenue\n\nCosts\n\nQ3\n\ncell 1\n\ncell 2\n\ngrouped\n\n7\n\n"
                              "Runtogether7"}}));
}

TEST_F(PptxParserTest, SpeakerNotes) {
    ZipWriter zip;
    zip.add("ppt/slides/slide1.xml", slide(shape({"Audit results"})));
    zip.add("ppt/slides/_rels/slide1.xml.rels", rels("../notesSlides/notesSlide1.xml"));
    // The number, date, footer and header placeholders are dropped from notes, while the text of
    // the "sldImg" shape stays. Note paragraphs are joined by one line feed, not by the blank line
    // used in slide text.
    zip.add("ppt/notesSlides/notesSlide1.xml",
            notes(shape({"Slide image"}, "sldImg") + shape({"Mention the audit.", "Twice."}) +
                  shape({"1"}, "sldNum") + shape({"Dec 31"}, "dt") + shape({"Footer"}, "ftr") +
                  shape({"Header"}, "hdr")));
    // A slide without text but with notes; its notes are found by number, without relationships.
    zip.add("ppt/slides/slide2.xml", slide(""));
    zip.add("ppt/notesSlides/notesSlide2.xml", notes(shape({"Only notes"})));
    // Relationships that point elsewhere win over the number.
    zip.add("ppt/slides/slide3.xml", slide(shape({"Third"})));
    zip.add("ppt/slides/_rels/slide3.xml.rels", rels("../notesSlides/notesSlide7.xml"));
    zip.add("ppt/notesSlides/notesSlide7.xml", notes(shape({"Seventh notes"})));
    zip.add("ppt/notesSlides/notesSlide3.xml", notes(shape({"not these"})));
    // Relationships without a notes slide: the notes slide with this number is another's.
    zip.add("ppt/slides/slide6.xml", slide(shape({"Sixth"})));
    // The presence of this relationships part is enough to turn off the lookup by number, which
    // slides 2, 4 and 5 reach because they have none.
    zip.add("ppt/slides/_rels/slide6.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
            "</Relationships>");
    zip.add("ppt/notesSlides/notesSlide6.xml", notes(shape({"belongs to another slide"})));
    // Empty notes are no notes; a malformed notes part gives none.
    zip.add("ppt/slides/slide4.xml", slide(shape({"Fourth"})));
    // Once the slide number is dropped nothing is left, so the "Speaker Notes:" heading must not
    // appear either.
    zip.add("ppt/notesSlides/notesSlide4.xml", notes(shape({"4"}, "sldNum")));
    zip.add("ppt/slides/slide5.xml", slide(shape({"Fifth"})));
    zip.add("ppt/notesSlides/notesSlide5.xml", "<p:notes><p:sp>");
    EXPECT_EQ(units(zip),
              (Units{{"p. 1", "Audit results\n\nSpeaker Notes:\nSlide image\nMention the "
                              "audit.\nTwice."},
                     {"p. 2", "Speaker Notes:\nOnly notes"},
                     {"p. 3", "Third\n\nSpeaker Notes:\nSeventh notes"},
                     {"p. 4", "Fourth"},
                     {"p. 5", "Fifth"},
                     {"p. 6", "Sixth"}}));
}

// A slide that is present but yields no text still uses up its position: slides 2, 5 and 6 give no
// chunk, and slide7 remains "p. 7". This differs from a number missing from the archive, which is
// closed up.
TEST_F(PptxParserTest, BrokenSlidesKeepTheirPlace) {
    ZipWriter zip;
    zip.add("ppt/slides/slide1.xml", slide(shape({"first"})));
    zip.add("ppt/slides/slide2.xml", "<p:sld><p:cSld>");
    zip.add("ppt/slides/slide3.xml", slide(shape({"third"})));
    zip.add("ppt/slides/slide4.xml", slide(shape({"fourth"})));
    ZipWriter::Entry unreadable{"ppt/slides/slide5.xml", slide(shape({"x"}))};
    // The XML of this slide is well formed; the changed method in its archive entry is what makes
    // it unreadable. That covers a failure while unpacking, where slide2 covers one while parsing.
    unreadable.recordedMethod = 12;
    zip.add(unreadable);
    zip.add("ppt/slides/slide6.xml", slide(""));
    zip.add("ppt/slides/slide7.xml", slide(shape({"seventh"})));
    EXPECT_EQ(
        units(zip),
        (Units{{"p. 1", "first"}, {"p. 3", "third"}, {"p. 4", "fourth"}, {"p. 7", "seventh"}}));
    ZipWriter none;
    // An archive without slides gives an empty list.
    none.add("ppt/presentation.xml", "<p:presentation/>");
    EXPECT_TRUE(units(none).empty());
}

TEST_F(PptxParserTest, AlternateContentShapesAreReadOnce) {
    ZipWriter zip;
    // Both branches hold the same text, so reading both would show it twice. The test fixes that
    // one branch is read, not which one.
    zip.add("ppt/slides/slide1.xml",
            slide("<mc:AlternateContent xmlns:mc=\"mc\"><mc:Choice Requires=\"p14\">" +
                  shape({"Modern shape"}) + "</mc:Choice><mc:Fallback>" + shape({"Modern shape"}) +
                  "</mc:Fallback></mc:AlternateContent>"));
    EXPECT_EQ(units(zip), (Units{{"p. 1", "Modern shape"}}));
}

// What one document may unpack from its package: each part once, and limits on the bytes
// unpacked and the chunks made, each failing with the parser's own error naming the limit.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"
#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/PackagePartReader.h"
#include "tests/support/Thrown.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::ZipWriter;

namespace {

// A type of its own, so that limitMessage catches what raiseLimit threw and nothing else.
struct LimitReached : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Given to the reader as its way to report a limit. It leaves by throwing, as the format errors
// do, so control does not return to the reader.
void raiseLimit(const std::string& message) {
    throw LimitReached(message);
}

// Returns the message of the limit that the work ran into. If none was reached the fixed text
// comes back, so a comparison fails with a readable reason instead of an empty string. Other
// exceptions pass through and fail the test.
std::string limitMessage(const std::function<void()>& work) {
    try {
        work();
    } catch (const LimitReached& e) {
        return e.what();
    }
    return "no limit reached";
}

} // namespace

TEST(PackagePartReader, ReadsEachPartOnceAndCountsWhatItUnpacks) {
    // The sizes are chosen around the limit of 100 bytes: 60 and 30 fit together, and the last 20
    // would make 110.
    ZipArchive archive(ZipWriter()
                           .add("word/document.xml", std::string(60, 'd'))
                           .add("word/footnotes.xml", std::string(30, 'f'))
                           .add("word/endnotes.xml", std::string(20, 'e'))
                           .toBytes());
    // The limits are given as bytes first, then chunks, as the two messages below show.
    PackagePartReader parts(archive, raiseLimit, {100, 10});
    ASSERT_TRUE(parts.readOnce("word/document.xml"));
    // The same entry again, under its own name and under another that finds it.
    EXPECT_FALSE(parts.readOnce("word/document.xml"));
    EXPECT_FALSE(parts.readOnce("./word\\document.xml"));
    // A missing part gives the same false as one already read, so the return value alone does not
    // tell the two apart.
    EXPECT_FALSE(parts.readOnce("word/missing.xml"));
    ASSERT_TRUE(parts.readOnce("word/footnotes.xml")); // 90 bytes so far
    EXPECT_EQ(limitMessage([&] { parts.readOnce("word/endnotes.xml"); }),
              "The parts of this document unpack to more than 100 bytes, the most one document "
              "may hold.");

    // The limit itself is allowed: 10 chunks pass and 11 fail.
    EXPECT_NO_THROW(parts.checkChunkCount(10));
    EXPECT_EQ(limitMessage([&] { parts.checkChunkCount(11); }),
              "This document gives more than 10 chunks of text, the most one document may hold.");
}

TEST(PackagePartReader, TheDocumentLimitsNameThemselvesInEachFormatsError) {
    ZipArchive archive(ZipWriter().add("a.xml", "a").toBytes());
    PackagePartReader office = OfficePackage::partReader(archive);
    // The check depends on the number passed in, so 250,001 can be tested without making a single
    // chunk.
    auto error = test::thrownError<OfficeParserError>(
        [&] { office.checkChunkCount(PackagePartReader::maximumDocumentChunks + 1); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorDescription(),
              "Invalid Office document archive: This document gives more than 250,000 chunks of "
              "text, the most one document may hold.");
    // The left operand is 64 bits wide because 4 shifted by 30 is 4,294,967,296, which does not
    // fit in a 32-bit integer.
    EXPECT_EQ(PackagePartReader::maximumDocumentBytes, std::uint64_t{4} << 30);
}

// A book whose one chapter holds more sections than a document may have chunks fails as a
// whole: nothing of it is returned to be stored.
TEST(PackagePartReader, ABookBeyondTheChunkLimitFails) {
    std::string body;
    // The comparison includes the maximum, so the body gets 250,001 headings, one more than
    // allowed. At 10 bytes each they come to about 2.5 MB, far below the byte limits, so it is the
    // chunk limit that is met.
    for (std::size_t i = 0; i <= PackagePartReader::maximumDocumentChunks; ++i) {
        body += "<h2>h</h2>";
    }
    ZipWriter zip;
    // The least that leads to a chapter: the container names the package file, whose spine refers
    // to manifest item "c", which names c.xhtml.
    zip.add("META-INF/container.xml",
            "<container><rootfiles><rootfile full-path=\"b.opf\"/></rootfiles></container>");
    zip.add("b.opf", "<package><manifest><item id=\"c\" href=\"c.xhtml\"/></manifest><spine>"
                     "<itemref idref=\"c\"/></spine></package>");
    zip.add("c.xhtml", "<html><body>" + body + "</body></html>");
    ZipArchive archive(zip.toBytes());
    auto error =
        test::thrownError<EPUBParserError>([&] { EPUBDocumentParser().parse(archive, "b"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorDescription(),
              "Invalid EPUB archive: This document gives more than 250,000 chunks of text, the "
              "most one document may hold.");
}

// A part the archive holds but refuses by one of its bounds fails the whole document with the
// bound in its error, in every format: taken for a missing part it became "... not found", or
// a document stored with no text as if it had none.
TEST(PackagePartReader, APartRefusedByABoundFailsTheDocumentNamingTheBound) {
    // Makes an entry whose record points at the data of entry 0. It therefore has to be added
    // after another part, and entry 0 must be the part it is meant to share with.
    auto sharing = [](std::string name) {
        ZipWriter::Entry entry(std::move(name), "<x/>");
        entry.dataOfEntry = 0; // the record names the first entry's data
        return entry;
    };
    // Only the recorded size is above the cap; the content is still four bytes. The bound can thus
    // be tested without writing 256 MiB.
    auto oversize = [](std::string name) {
        ZipWriter::Entry entry(std::move(name), "<x/>");
        entry.recordedUncompressedSize = ZipArchive::maximumUncompressedSize + 1;
        return entry;
    };
    const std::string book =
        "<container><rootfiles><rootfile full-path=\"b.opf\"/></rootfiles></container>";
    const std::string opf = "<package><manifest><item id=\"c\" href=\"c.xhtml\"/></manifest>"
                            "<spine><itemref idref=\"c\"/></spine></package>";
    // The expected messages are joined from a prefix, the part's name and one of these endings,
    // which is why the quote opened in the prefix is closed here.
    const std::string shared = "' shares its bytes with another part of the archive; each part "
                               "must have bytes of its own.";
    const std::string large = "' unpacks to more than 256 MiB, the most one part may hold.";
    const std::string office = "Invalid Office document archive: The part '";
    struct Case {
        const char* what;
        ZipWriter zip;
        std::function<void(const ZipArchive&)> parse;
        std::string error;
    };
    const OfficeDocumentParser parser(500, 50, 50);
    std::vector<Case> cases;
    cases.push_back({"a DOCX body on another part's data",
                     ZipWriter().add("word/glossary.xml", "<g/>").add(sharing("word/document.xml")),
                     [&](const ZipArchive& a) { parser.parseDocx(a, "d"); },
                     office + "word/document.xml" + shared});
    // The body is valid and empty. If the refused footnotes were passed over, the result would be
    // a document without text and no error.
    cases.push_back({"a DOCX footnotes part above the cap",
                     ZipWriter()
                         .add("word/document.xml", "<w:document><w:body/></w:document>")
                         .add(oversize("word/footnotes.xml")),
                     [&](const ZipArchive& a) { parser.parseDocx(a, "d"); },
                     office + "word/footnotes.xml" + large});
    cases.push_back({"an XLSX sheet above the cap",
                     ZipWriter().add(oversize("xl/worksheets/sheet1.xml")),
                     [&](const ZipArchive& a) { parser.parseXlsx(a, "d"); },
                     office + "xl/worksheets/sheet1.xml" + large});
    // The redirected record is that of slide2, yet the error names slide1: sharing counts against
    // both entries, and slide1 is the one reported.
    cases.push_back(
        {"two PPTX slides on the same data",
         ZipWriter().add("ppt/slides/slide1.xml", "<p:sld/>").add(sharing("ppt/slides/slide2.xml")),
         [&](const ZipArchive& a) { parser.parsePptx(a, "d"); },
         office + "ppt/slides/slide1.xml" + shared});
    cases.push_back({"an EPUB chapter on a style sheet's data",
                     ZipWriter()
                         .add("META-INF/container.xml", book)
                         .add("b.opf", opf)
                         .add("s.css", "p {}")
                         .add([] {
                             ZipWriter::Entry chapter("c.xhtml", "<html/>");
                             // Entries count from 0, so 2 is s.css, after the container and the
                             // package file. The sharing helper would point at the container
                             // instead, and the error expected here is about the chapter.
                             chapter.dataOfEntry = 2;
                             return chapter;
                         }()),
                     [](const ZipArchive& a) { EPUBDocumentParser().parse(a, "b"); },
                     "Invalid EPUB archive: The part 'c.xhtml" + shared});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipArchive archive(c.zip.toBytes());
        try {
            c.parse(archive);
            ADD_FAILURE() << "parsed without an error";
        } catch (const ValueError& error) {
            EXPECT_EQ(error.errorDescription(), c.error);
        }
    }
}

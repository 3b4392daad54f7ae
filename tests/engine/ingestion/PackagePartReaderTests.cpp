// What one document may unpack from its package: each part once, and limits on the bytes
// unpacked and the chunks made, each failing with the parser's own error naming the limit.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"
#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/PackagePartReader.h"
#include "tests/support/Thrown.h"
#include "tests/support/ZipWriter.h"

using namespace kestrova;
using kestrova::test::ZipWriter;

namespace {

struct LimitReached : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void raiseLimit(const std::string& message) {
    throw LimitReached(message);
}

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
    ZipArchive archive(ZipWriter()
                           .add("word/document.xml", std::string(60, 'd'))
                           .add("word/footnotes.xml", std::string(30, 'f'))
                           .add("word/endnotes.xml", std::string(20, 'e'))
                           .toBytes());
    PackagePartReader parts(archive, raiseLimit, {100, 10});
    ASSERT_TRUE(parts.readOnce("word/document.xml"));
    // The same entry again, under its own name and under another that finds it.
    EXPECT_FALSE(parts.readOnce("word/document.xml"));
    EXPECT_FALSE(parts.readOnce("./word\\document.xml"));
    EXPECT_FALSE(parts.readOnce("word/missing.xml"));
    ASSERT_TRUE(parts.readOnce("word/footnotes.xml")); // 90 bytes so far
    EXPECT_EQ(limitMessage([&] { parts.readOnce("word/endnotes.xml"); }),
              "The parts of this document unpack to more than 100 bytes, the most one document "
              "may hold.");

    EXPECT_NO_THROW(parts.checkChunkCount(10));
    EXPECT_EQ(limitMessage([&] { parts.checkChunkCount(11); }),
              "This document gives more than 10 chunks of text, the most one document may hold.");
}

TEST(PackagePartReader, TheDocumentLimitsNameThemselvesInEachFormatsError) {
    ZipArchive archive(ZipWriter().add("a.xml", "a").toBytes());
    PackagePartReader office = OfficePackage::partReader(archive);
    auto error = test::thrownError<OfficeParserError>(
        [&] { office.checkChunkCount(PackagePartReader::maximumDocumentChunks + 1); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorDescription(),
              "Invalid Office document archive: This document gives more than 250,000 chunks of "
              "text, the most one document may hold.");
    EXPECT_EQ(PackagePartReader::maximumDocumentBytes, std::uint64_t{4} << 30);
}

// A book whose one chapter holds more sections than a document may have chunks fails as a
// whole: nothing of it is returned to be stored.
TEST(PackagePartReader, ABookBeyondTheChunkLimitFails) {
    std::string body;
    for (std::size_t i = 0; i <= PackagePartReader::maximumDocumentChunks; ++i) {
        body += "<h2>h</h2>";
    }
    ZipWriter zip;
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

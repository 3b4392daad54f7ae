// The recognition engine's shared dictionaries, freed between parses: a scanned page read after
// they are freed, and while a parse's engines still use them, reads as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "KestrovaEngine/ingestion/PDFDocumentParser.h"
#include "KestrovaEngine/ingestion/RecognitionDictionaries.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

std::string recognisedText(const std::string& fixture) {
    const PDFParseResult r = PDFDocumentParser{}.parseWithMetadata(
        fs::path(VANTOREL_FIXTURES_DIR) / "ingestion" / fixture, "doc");
    EXPECT_EQ(r.ocrPageCount, 1) << fixture;
    std::string text;
    for (const DocumentChunk& c : r.chunks) {
        text += c.textContent + "\n";
    }
    return text;
}

} // namespace

TEST(RecognitionDictionaries, PagesReadTheSameAfterTheyAreFreed) {
    const std::string before = recognisedText("scanned-page.pdf");
    ASSERT_NE(before.find("budget"), std::string::npos) << before;
    releaseRecognitionDictionaries();
    EXPECT_EQ(recognisedText("scanned-page.pdf"), before);

    // Freed again and again while another parse's engine reads a page.
    std::string during;
    std::thread parse([&during] { during = recognisedText("scanned-page.pdf"); });
    for (int i = 0; i < 50; ++i) {
        releaseRecognitionDictionaries();
        std::this_thread::yield();
    }
    parse.join();
    EXPECT_EQ(during, before);
}

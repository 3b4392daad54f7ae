/*
 * Runs PDFDocumentParser on fixtures and on a corpus of PDFs, and checks two calculations beside
 * it: the bitmap size for a page and the number of recognition workers. A page with enough text of
 * its own is taken from its text layer, and one with too little is recognised from a rendered
 * image; a result counts the recognised and the empty pages next to its chunks. The helpers reduce
 * chunks to text, page numbers or fingerprints for comparing. Text from recognition is searched
 * for a clear phrase, since it need not match to the letter.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/PDFDocumentParser.h"
#include "KestrovaEngine/ingestion/RecognitionWorkers.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VANTOREL_FIXTURES_DIR) / "ingestion";
const fs::path kCorpus = VANTOREL_CORPUS_DIR;

// The parser comes by value with a default, so a test can hand in one with changed settings, as
// the sequential run does.
PDFParseResult parseFixture(const std::string& name, PDFDocumentParser parser = {}) {
    return parser.parseWithMetadata(kFixtures / name, "doc");
}

// The line break after each chunk keeps the last word of one from running into the first word of
// the next.
std::string allText(const PDFParseResult& r) {
    std::string out;
    for (const DocumentChunk& c : r.chunks) {
        out += c.textContent + "\n";
    }
    return out;
}

// Has one entry for each chunk, not for each page: a page cut in two would appear twice, and an
// empty page does not appear.
std::vector<std::int64_t> pagesOf(const PDFParseResult& r) {
    std::vector<std::int64_t> out;
    for (const DocumentChunk& c : r.chunks) {
        out.push_back(c.anchor.asPage()->pageNumber);
    }
    return out;
}

// Chunks without their creation time, which differs from run to run.
std::vector<std::string> fingerprint(const std::vector<DocumentChunk>& chunks) {
    std::vector<std::string> out;
    for (const DocumentChunk& c : chunks) {
        // Id, page, token count and text must all agree, and in the same order, for two
        // fingerprints to be equal.
        out.push_back(c.id + "|" + std::to_string(c.anchor.asPage()->pageNumber) + "|" +
                      std::to_string(c.tokenCount) + "|" + c.textContent);
    }
    return out;
}

} // namespace

TEST(PDFDocumentParser, BornDigitalPagesNeedNoRecognition) {
    PDFParseResult r = parseFixture("text-pages.pdf");
    EXPECT_EQ(r.pageCount, 10);
    EXPECT_EQ(r.ocrPageCount, 0);
    EXPECT_EQ(r.emptyPageCount, 0);
    ASSERT_EQ(r.chunks.size(), 10u);
    for (std::size_t k = 0; k < r.chunks.size(); ++k) {
        const DocumentChunk& c = r.chunks[k];
        EXPECT_EQ(c.chunkIndex, static_cast<std::int64_t>(k));
        EXPECT_EQ(c.id, "doc_chunk_" + std::to_string(k));
        // Each page gives one chunk here, so chunk k is on page k + 1: chunks count from 0 and
        // pages from 1.
        EXPECT_EQ(c.anchor, SemanticAnchor::page(static_cast<std::int64_t>(k + 1)));
        // The colon after the number keeps page 1 from being found in the text of page 10.
        EXPECT_NE(c.textContent.find("Page " + std::to_string(k + 1) + ": the parties agree"),
                  std::string::npos)
            << c.textContent;
    }
    // parse() must give the very chunks of parseWithMetadata(), only without the counts.
    EXPECT_EQ(fingerprint(PDFDocumentParser{}.parse(kFixtures / "text-pages.pdf", "doc")),
              fingerprint(r.chunks));
}

TEST(PDFDocumentParser, PagesWithTooLittleTextAreRecognised) {
    struct Case {
        const char* file;
        // A page left without text counts as empty and not as recognised, so the blank page has 0
        // here and 1 in emptyPages.
        std::int64_t ocrPages;
        std::int64_t emptyPages;
        const char* mustContain; // clearly rendered text, compared in lower case
    };
    const std::vector<Case> cases = {
        {"scanned-page.pdf", 1, 0, "committee approved the budget"},
        // drawn sideways and turned upright by the page's rotation: read only if rendering
        // applies the rotation
        {"rotated-scan.pdf", 1, 0, "signed lease"},
        // a 12-character text layer over a scanned body: the longer recognised text wins
        {"header-over-scan.pdf", 1, 0, "revenue grew"},
        {"blank-page.pdf", 0, 1, nullptr},
        // exactly at the threshold: never recognised
        {"twenty-characters.pdf", 0, 0, "twenty characters!!!"},
    };
    for (const Case& c : cases) {
        PDFParseResult r = parseFixture(c.file);
        EXPECT_EQ(r.pageCount, 1) << c.file;
        EXPECT_EQ(r.ocrPageCount, c.ocrPages) << c.file;
        EXPECT_EQ(r.emptyPageCount, c.emptyPages) << c.file;
        // An empty page adds no chunk, not even one with empty text.
        if (c.mustContain == nullptr) {
            EXPECT_TRUE(r.chunks.empty()) << c.file;
        } else {
            EXPECT_NE(unicode::lowercased(allText(r)).find(c.mustContain), std::string::npos)
                << c.file << ": " << allText(r);
        }
    }
    // The text has 6 + 1 + 10 + 3 = 20 characters, so only a page with fewer is recognised. Its
    // capital and punctuation come unchanged from the text layer; the line break is added by
    // allText().
    EXPECT_EQ(allText(parseFixture("twenty-characters.pdf")), "Twenty characters!!!\n");
}

TEST(PDFDocumentParser, MixedPagesKeepOrderCountsAndRunningIndex) {
    PDFParseResult r = parseFixture("mixed.pdf");
    EXPECT_EQ(r.pageCount, 4);
    EXPECT_EQ(r.ocrPageCount, 1);
    EXPECT_EQ(r.emptyPageCount, 1);
    // Page 3 gives no chunk but keeps its number, so the last chunk has index 2 and page 4.
    EXPECT_EQ(pagesOf(r), (std::vector<std::int64_t>{1, 2, 4}));
    for (std::size_t k = 0; k < r.chunks.size(); ++k) {
        EXPECT_EQ(r.chunks[k].chunkIndex, static_cast<std::int64_t>(k));
    }
}

TEST(PDFDocumentParser, ParallelRecognitionGivesTheSequentialResult) {
    PDFDocumentParser sequential;
    // One thread makes this run the yardstick. The second parse keeps the default setting, under
    // which pages may finish in a different order than they began.
    sequential.recognitionThreads = 1;
    PDFParseResult one = parseFixture("scanned-pages.pdf", sequential);
    PDFParseResult all = parseFixture("scanned-pages.pdf");
    EXPECT_EQ(one.ocrPageCount, 3);
    EXPECT_EQ(pagesOf(one), (std::vector<std::int64_t>{1, 2, 3}));
    // Equal fingerprints show that chunks and their ids follow the order of the pages, whichever
    // page was finished first.
    EXPECT_EQ(fingerprint(all.chunks), fingerprint(one.chunks));
    EXPECT_EQ(all.ocrPageCount, one.ocrPageCount);
    const char* expected[] = {"first scanned page", "second scanned page", "third scanned page"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NE(unicode::lowercased(all.chunks[k].textContent).find(expected[k]),
                  std::string::npos)
            << all.chunks[k].textContent;
    }
}

TEST(PDFDocumentParser, FailuresCarryTheirTexts) {
    test::TempDir dir;
    fs::path missing = dir.file("gone.pdf");
    // The name ends in .pdf, so only the contents can give it away.
    fs::path notPdf = dir.write("notes.pdf", "just some text, not a PDF");
    struct Case {
        fs::path file;
        PDFParserError expected;
        std::string text;
    };
    // Only a path that does not exist is reported as not found. A folder, an empty file and a text
    // file all exist and count as invalid, while an encrypted file gets an error of its own
    // because the user can do something about it.
    const std::vector<Case> cases = {
        {missing, PDFParserError::fileNotFound(missing),
         "PDF file not found at " + missing.string()},
        {notPdf, PDFParserError::invalidPDF(notPdf),
         "Failed to open PDF document at " + notPdf.string()},
        {dir.path(), PDFParserError::invalidPDF(dir.path()),
         "Failed to open PDF document at " + dir.path().string()},
        {kCorpus / "pdf-pdfplumber/tests/pdfs/empty.pdf",
         PDFParserError::invalidPDF(kCorpus / "pdf-pdfplumber/tests/pdfs/empty.pdf"),
         "Failed to open PDF document at " +
             (kCorpus / "pdf-pdfplumber/tests/pdfs/empty.pdf").string()},
        {kFixtures / "encrypted.pdf",
         PDFParserError::passwordProtected(kFixtures / "encrypted.pdf"),
         "PDF document 'encrypted.pdf' is password-protected. Unlock or export an unencrypted copy "
         "before importing."},
    };
    for (const Case& c : cases) {
        try {
            PDFDocumentParser{}.parseWithMetadata(c.file, "doc");
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const PDFParserError& e) {
            EXPECT_EQ(e, c.expected) << c.file;
            EXPECT_EQ(e.errorDescription(), c.text);
        }
    }
    // None of the files above leads to this error, so its text is checked on a value made
    // directly.
    EXPECT_EQ(PDFParserError::pageRenderingFailed(3).errorDescription(),
              "Failed to render PDF page 3 to CGImage for OCR fallback");
    // The page number is part of the error's value, so the same failure on two pages gives unequal
    // errors.
    EXPECT_FALSE(PDFParserError::pageRenderingFailed(3) == PDFParserError::pageRenderingFailed(4));
}

TEST(PDFDocumentParser, CancellationStopsTheParse) {
    std::stop_source stop;
    // Stopping before the parse starts keeps the outcome independent of timing. It must surface as
    // CancellationError, so that callers can tell it from a broken PDF.
    stop.request_stop();
    EXPECT_THROW(PDFDocumentParser{}.parseWithMetadata(kFixtures / "scanned-pages.pdf", "d",
                                                       stop.get_token()),
                 CancellationError);
}

TEST(RecognitionBitmapSize, DoublesTurnsAndBoundsThePage) {
    struct Case {
        double width;
        double height;
        int rotation;
        std::optional<RecognitionBitmapSize> expected;
    };
    // Converting an infinite or NaN double to an integer is undefined in C++, so such sizes must
    // be turned down before pixels are computed.
    const double inf = std::numeric_limits<double>::infinity();
    // Each side is doubled, rounded up and at least 1: 300.2 gives 600.4 and so 601, and 0.1 gives
    // 0.2 and so 1. A quarter turn swaps the sides, and full turns do not matter: -270 and 450
    // both act as 90.
    const std::vector<Case> cases = {
        {612, 792, 0, RecognitionBitmapSize{1224, 1584}},
        {612, 792, 90, RecognitionBitmapSize{1584, 1224}},
        {612, 792, -270, RecognitionBitmapSize{1584, 1224}},
        {612, 792, 180, RecognitionBitmapSize{1224, 1584}},
        {612, 792, 450, RecognitionBitmapSize{1584, 1224}},
        {300.2, 0.1, 0, RecognitionBitmapSize{601, 1}},
        {0, 0, 0, RecognitionBitmapSize{1, 1}},
        // 100 megapixels is the most a page may take; beyond it keeps its text layer
        {5000, 5000, 0, RecognitionBitmapSize{10000, 10000}},
        {5000, 5000.5, 0, std::nullopt},
        {14400, 14400, 0, std::nullopt},
        {inf, 792, 0, std::nullopt},
        {std::nan(""), 792, 0, std::nullopt},
    };
    // The bound itself is allowed: 5000 x 5000 gives exactly 100,000,000 pixels. With 5000.5 one
    // side becomes 10,001, which makes 100,010,000 and so no bitmap.
    for (const Case& c : cases) {
        EXPECT_EQ(recognitionBitmapSize(c.width, c.height, c.rotation), c.expected)
            << c.width << "x" << c.height << "@" << c.rotation;
    }
}

TEST(RecognitionWorkers, OnePerCoreWhileAShareOfTheMemoryHoldsThem) {
    struct Case {
        // Zero leaves the number to the cores. Any other number replaces the cores, even when it
        // is larger, but memory still bounds it.
        int requested;
        unsigned cores;
        // Physical bytes come first, then available bytes. A zero means unknown and sets no bound,
        // so {12 * w, 0} is bounded by its physical memory alone.
        MachineMemory memory;
        std::size_t expected;
    };
    const std::uint64_t gib = 1ull << 30;
    // The cases that memory bounds are written in multiples of one worker's bytes: a quarter of 40
    // * w + 1 holds 10 workers and half of 6 * w + 1 holds 3, the odd byte being lost in the
    // division.
    const std::uint64_t w = kRecognitionWorkerBytes;
    const std::vector<Case> cases = {
        {0, 15, {64 * gib, 60 * gib}, 15},   // cores bound
        {0, 15, {40 * w + 1, 60 * gib}, 10}, // a quarter of the physical memory bounds
        {0, 15, {64 * gib, 6 * w + 1}, 3},   // half of the available memory bounds
        {24, 15, {64 * gib, 60 * gib}, 24},  // asked for more than the cores
        {24, 15, {12 * w, 0}, 3},            // asked for more than memory holds
        {0, 8, {0, 0}, 8},                   // memory unknown
        {0, 0, {64 * gib, 60 * gib}, 1},     // cores unknown
        {4, 8, {4 * w - 1, 2 * w - 1}, 1},   // too little memory for even one: still one
    };
    // The smallest of the bounds wins, but never below 1: a quarter of 4 * w - 1 and half of 2 * w
    // - 1 each fall just short of one worker, and a count of 0 would leave nobody to recognise a
    // page.
    for (const Case& c : cases) {
        EXPECT_EQ(recognitionWorkerCount(c.requested, c.cores, c.memory), c.expected)
            << c.requested << " on " << c.cores << " cores, " << c.memory.physicalBytes << " / "
            << c.memory.availableBytes << " bytes";
    }
    // Cores and memory are left to the function's defaults here, so the only result that can be
    // expected everywhere is at least one worker.
    EXPECT_GE(recognitionWorkerCount(0), 1u);
}

// Every PDF of the shared corpus either parses or fails with one of the parser's own errors,
// never a crash or a foreign exception. Recognition is left out here (threshold 0) to keep the
// sanitizer run short; the measuring program runs the whole corpus with recognition.
TEST(PDFCorpus, EveryFileParsesOrFailsClearly) {
    PDFDocumentParser textOnly;
    // A page is recognised only if its text is shorter than the threshold, and no length is below
    // 0.
    textOnly.ocrThreshold = 0;
    int parsed = 0;
    int failed = 0;
    for (const char* folder :
         {"pdf-pdfplumber", "pdf-pypdf-samples", "pdf-scans-ocrmypdf", "contracts-cuad-sample"}) {
        // The iterator throws if its folder does not exist, so an absent corpus fails the test
        // instead of passing with nothing read.
        for (const auto& entry : fs::recursive_directory_iterator(kCorpus / folder)) {
            // The extension is compared in lower case so that files ending in .PDF are read too.
            if (!entry.is_regular_file() ||
                unicode::lowercased(entry.path().extension().string()) != ".pdf") {
                continue;
            }
            try {
                PDFParseResult r = textOnly.parseWithMetadata(entry.path(), "doc");
                EXPECT_GE(r.pageCount, r.emptyPageCount) << entry.path();
                ++parsed;
            } catch (const PDFParserError& e) {
                EXPECT_FALSE(e.errorDescription().empty());
                // No page is rendered at threshold 0, so none can fail to render.
                EXPECT_NE(e.code(), PDFParserError::Code::pageRenderingFailed);
                ++failed;
            }
        }
    }
    // Guards against a loop that checked nothing: both the parsing and the failing branch must
    // have been taken.
    EXPECT_GT(parsed, 50);
    EXPECT_GT(failed, 0);
}

TEST(PDFCorpus, KnownFilesGiveTheirExpectedOutcome) {
    struct Case {
        const char* file;
        // Empty when the file must parse.
        std::optional<PDFParserError::Code> error;
        // With nullptr the text is not checked.
        const char* mustContain;      // in lower case
        std::int64_t emptyPages = -1; // checked when not -1
    };
    const std::vector<Case> cases = {
        {"pdf-pdfplumber/tests/pdfs/password-example.pdf", PDFParserError::Code::passwordProtected,
         nullptr},
        {"pdf-pypdf-samples/005-libreoffice-writer-password/libreoffice-writer-password.pdf",
         PDFParserError::Code::passwordProtected, nullptr},
        {"pdf-scans-ocrmypdf/tests/resources/invalid.pdf", PDFParserError::Code::invalidPDF,
         nullptr},
        // a scanned page with its reference text beside it
        {"pdf-scans-ocrmypdf/tests/resources/linn.pdf", std::nullopt, "linnsequencer"},
        {"pdf-pdfplumber/tests/pdfs/federal-register-2020-17221.pdf", std::nullopt,
         "federal register"},
        // a 8,400-point page (282 megapixels when rendered) is not rendered: its empty text
        // layer leaves it empty instead of exhausting memory
        {"pdf-scans-ocrmypdf/tests/resources/hugemono.pdf", std::nullopt, nullptr, 1},
    };
    for (const Case& c : cases) {
        fs::path file = kCorpus / c.file;
        try {
            PDFParseResult r = PDFDocumentParser{}.parseWithMetadata(file, "doc");
            // Reached only if the parse returned, so a file that should have failed is caught
            // here. The handler below covers the reverse: an empty expectation never equals an
            // actual code.
            EXPECT_FALSE(c.error.has_value()) << c.file;
            // For the huge page, 8,400 points double to 16,800 pixels a side, or 282,240,000 in
            // all. That is above the 100 million allowed, so it is never rendered and counts as
            // empty.
            if (c.emptyPages >= 0) {
                EXPECT_EQ(r.emptyPageCount, c.emptyPages) << c.file;
            }
            if (c.mustContain != nullptr) {
                EXPECT_NE(unicode::lowercased(allText(r)).find(c.mustContain), std::string::npos)
                    << c.file;
            }
        } catch (const PDFParserError& e) {
            EXPECT_EQ(std::optional(e.code()), c.error) << c.file << ": " << e.errorDescription();
        }
    }
}

namespace {

// The lower-cased words of a text (runs of letters and digits).
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    for (char c : unicode::lowercased(text)) {
        // Works on bytes, and the cast matters because isalnum is undefined for negative values.
        // In the default C locale the bytes of a non-ASCII character end a word; both texts are
        // cut by this same rule, so they stay comparable.
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            current += c;
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            // A moved-from string is valid but its contents are unspecified, so it is emptied
            // before the next word.
            current.clear();
        }
    }
    // A word at the very end has no separator after it to push it.
    if (!current.empty()) {
        words.push_back(current);
    }
    return words;
}

} // namespace

// Real contracts with their text rendering beside them: the chunks must hold nearly every word
// of that text (the rendering differs in line breaks, headers and hyphenation, not in words).
TEST(PDFCorpus, ContractsGiveTheWordsOfTheirTextRendering) {
    for (const auto& entry : fs::directory_iterator(kCorpus / "contracts-cuad-sample")) {
        if (unicode::lowercased(entry.path().extension().string()) != ".pdf") {
            continue;
        }
        fs::path reference = entry.path();
        reference.replace_extension(".txt");
        std::vector<std::string> expected = wordsOf(test::readFile(reference));
        PDFParseResult r = PDFDocumentParser{}.parseWithMetadata(entry.path(), "doc");
        std::vector<std::string> got = wordsOf(allText(r));
        // A multiset keeps repeated words: if the reference has "the" three times, the chunks must
        // have it three times as well.
        std::multiset<std::string> available(got.begin(), got.end());
        std::size_t found = 0;
        for (const std::string& w : expected) {
            auto it = available.find(w);
            if (it != available.end()) {
                // Erasing through the iterator uses up one copy; erasing by value would remove
                // every equal word.
                available.erase(it);
                ++found;
            }
        }
        // Without any expected words the division below would be by zero.
        ASSERT_FALSE(expected.empty()) << reference;
        double share = static_cast<double>(found) / static_cast<double>(expected.size());
        // Only missing words lower the share; extra ones in the chunks do not. Of 1,000 expected
        // words 991 are enough, while 990 give exactly 0.99 and fail.
        EXPECT_GT(share, 0.99) << entry.path().filename() << ": " << found << " of "
                               << expected.size();
    }
}

// Every Word, Excel, PowerPoint and EPUB file of the shared corpus of real documents imports,
// or fails with the format's own error and a readable message; some show specific behaviour.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "tests/support/ChunkSummary.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// The case paths in the second test are joined to this root, and the first test shows failing
// files relative to it.
const fs::path corpus = VANTOREL_CORPUS_DIR;

// What one import gave: chunks, or the text of an error. When a parser throws, the assignment to
// the chunks never happens, so a filled error goes with empty chunks. Both empty means that the
// file was parsed and holds no text, which some cases below expect.
struct Outcome {
    std::vector<DocumentChunk> chunks;
    std::string error; // the description of the format's own error
};

// Picks the parser by extension and turns the two format errors into text. Any other exception
// passes through to the caller, which is how the first test tells a clear failure from an
// unexpected one. The comparison is case-sensitive.
Outcome import(const fs::path& file) {
    OfficeDocumentParser office(500, 50, 50);
    EPUBDocumentParser epub;
    std::string ext = file.extension().string();
    Outcome outcome;
    try {
        if (ext == ".docx") {
            outcome.chunks = office.parseDocx(file, "doc");
        } else if (ext == ".xlsx") {
            outcome.chunks = office.parseXlsx(file, "doc");
        } else if (ext == ".pptx") {
            outcome.chunks = office.parsePptx(file, "doc");
        } else {
            // Whatever is not one of the three Office extensions is read as an EPUB, so a caller
            // that walks a folder must filter the extensions first.
            outcome.chunks = epub.parse(file, "doc");
        }
    } catch (const OfficeParserError& e) {
        outcome.error = e.errorDescription();
    } catch (const EPUBParserError& e) {
        outcome.error = e.errorDescription();
    }
    return outcome;
}

// The newline after each chunk keeps the last word of one from running into the first of the next.
// It is also added after the final chunk, so a prefix check that ends in a newline can match a
// text that ends there.
std::string allText(const Outcome& outcome) {
    std::string text;
    for (const DocumentChunk& chunk : outcome.chunks) {
        text += chunk.textContent + "\n";
    }
    return text;
}

// Both the badge and the whole text must be equal; a unit that merely contains the text does not
// count.
bool hasUnit(const Outcome& outcome, const std::string& badge, const std::string& text) {
    for (const auto& unit : test::badgesAndTexts(outcome.chunks)) {
        if (unit.first == badge && unit.second == text) {
            return true;
        }
    }
    return false;
}

// The search moves on by one character after each hit, so overlapping hits count: "aa" occurs
// twice in "aaa". An empty part would match at every position and at the end, giving the length
// plus one.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(PackageCorpus, EveryPackageImportsOrFailsClearly) {
    // Stops here with the path in the message, because the directory iterator below would throw on
    // a missing folder.
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    std::size_t seen = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
        std::string ext = entry.path().extension().string();
        // Other files in the corpus are skipped before they are counted. The filter also keeps
        // them from reaching the EPUB branch of import.
        if (ext != ".docx" && ext != ".xlsx" && ext != ".pptx" && ext != ".epub") {
            continue;
        }
        ++seen;
        SCOPED_TRACE(fs::relative(entry.path(), corpus).string());
        // Declared outside the assertion because the macro runs its statement in a block of its
        // own, and the result is needed after it.
        Outcome outcome;
        // Only exceptions that import does not translate arrive here. Being an ASSERT, it ends the
        // test at the first such file, and the rest of the corpus is not visited.
        ASSERT_NO_THROW(outcome = import(entry.path()));
        if (!outcome.error.empty()) {
            // The length stands in for readability: a bare code or a single word would not pass. A
            // failed file has no chunks, so the checks below are skipped.
            EXPECT_GT(outcome.error.size(), 20u);
            continue;
        }
        // An empty string is the passing result, so on failure the output shows the problems
        // found. A file without chunks has to pass this as well.
        EXPECT_EQ(test::indexProblems(outcome.chunks, "doc"), "");
        for (const DocumentChunk& chunk : outcome.chunks) {
            EXPECT_FALSE(chunk.textContent.empty());
            EXPECT_GT(chunk.tokenCount, 0);
        }
    }
    // Without this floor an empty or half-fetched corpus would pass, since the loop would have
    // nothing to check.
    EXPECT_GT(seen, 150u) << "the corpus was not found where expected";
}

TEST(PackageCorpus, KnownBehaviourOfRealFiles) {
    const std::string S = "\u00A7 ";
    // The checks are held as std::function so that lambdas with and without captures fit in one
    // array. Those that capture refer to S by reference, which holds because they run before this
    // function returns.
    struct Case {
        const char* file;
        std::function<void(const Outcome&)> check;
    };
    const Case cases[] = {
        {"docx-mammoth/test/test-data/footnotes.docx",
         [&](const Outcome& o) {
             EXPECT_TRUE(hasUnit(o, S + "Document", "Ouch."));
             EXPECT_TRUE(hasUnit(o, S + "Footnotes",
                                 "[Footnote 1] A tachyon walks into a bar.\n\n[Footnote 2] Fin."));
         }},
        {"docx-mammoth/test/test-data/endnotes.docx",
         [&](const Outcome& o) {
             // The labels expected here begin at 2, so they are not simply counted up from 1.
             EXPECT_TRUE(hasUnit(o, S + "Endnotes",
                                 "[Endnote 2] A tachyon walks into a bar.\n\n[Endnote 3] Fin."));
         }},
        // The text box is stored twice (modern drawing and fallback picture): read once.
        {"docx-mammoth/test/test-data/text-box.docx",
         [](const Outcome& o) { EXPECT_EQ(occurrences(allText(o), "Datum plane"), 1u); }},
        // Comments are not part of the text.
        {"docx-mammoth/test/test-data/comments.docx",
         [&](const Outcome& o) { EXPECT_EQ(test::badgesAndTexts(o.chunks).size(), 1u); }},
        {"docx-mammoth/test/test-data/strict-format.docx",
         [](const Outcome& o) { EXPECT_NE(allText(o).find("Test"), std::string::npos); }},
        {"docx-mammoth/test/test-data/utf8-bom.docx",
         [&](const Outcome& o) {
             EXPECT_TRUE(hasUnit(o, S + "Document", "This XML has a byte order mark."));
         }},
        {"docx-mammoth/test/test-data/empty.docx",
         [](const Outcome& o) { EXPECT_TRUE(o.chunks.empty() && o.error.empty()); }},
        {"docx-python-docx/tests/test_files/test.docx",
         [&](const Outcome& o) {
             EXPECT_TRUE(hasUnit(o, S + "python-docx was here!",
                                 "python-docx was here!\n\npython-docx was here too!"));
         }},
        {"xlsx-calamine/tests/date.xlsx",
         [](const Outcome& o) {
             EXPECT_TRUE(allText(o).starts_with("2021-01-01, 15\n2021-01-02, 16\n"));
         }},
        {"xlsx-calamine/tests/date_1904.xlsx",
         [](const Outcome& o) {
             // The same dates are expected as from the workbook above. In the 1904 date system a
             // day's serial is 1462 lower than in the 1900 system: 2021-01-01 is 42735 there and
             // 44197 here.
             EXPECT_TRUE(allText(o).starts_with("2021-01-01, 15\n2021-01-02, 16\n"));
         }},
        {"xlsx-calamine/tests/any_sheets.xlsx",
         [](const Outcome& o) {
             // Guards the index on the next line. An ASSERT in a lambda leaves only that lambda,
             // so the remaining cases still run.
             ASSERT_FALSE(o.chunks.empty());
             EXPECT_EQ(o.chunks[0].anchor, SemanticAnchor::sheetRow("Visible", "1-5"));
         }},
        {"xlsx-calamine/tests/pass_protected.xlsx",
         [](const Outcome& o) {
             // Office wraps an encrypted workbook in a compound file rather than a ZIP, so the
             // import fails at the archive and not at a part inside it.
             EXPECT_EQ(o.error, "Invalid Office document archive: The file is not a valid ZIP "
                                "archive or the central directory was not found.");
         }},
        {"pptx-python-pptx/features/steps/test_files/sld-notes.pptx",
         [&](const Outcome& o) { EXPECT_TRUE(hasUnit(o, "p. 1", "Speaker Notes:\nNotes")); }},
        {"pptx-python-pptx/tests/test_files/missing_rels_item.pptx",
         [](const Outcome& o) {
             EXPECT_NE(allText(o).find("Presentation Title Text"), std::string::npos);
         }},
        {"pptx-python-pptx/tests/test_files/no-slides.pptx",
         [](const Outcome& o) { EXPECT_TRUE(o.chunks.empty() && o.error.empty()); }},
        // The title page's style sheet never becomes text.
        {"epub2-debian/epub/calibre-quick_start-eng.epub",
         [&](const Outcome& o) {
             std::string text = allText(o);
             EXPECT_EQ(text.find("text-align"), std::string::npos);
             EXPECT_EQ(text.find("@page"), std::string::npos);
             EXPECT_TRUE(std::any_of(o.chunks.begin(), o.chunks.end(), [](const auto& c) {
                 return c.anchor == SemanticAnchor::heading("2.1: Background");
             }));
         }},
        {"epub2-debian/epub/live-manual.ja.epub",
         [](const Outcome& o) { EXPECT_GT(o.chunks.size(), 100u); }},
        // The reading order names each chapter once more for every one of its subsections
        // (the same file with another fragment): each chapter is still read once.
        {"epub2-debian/epub/live-manual.en.epub",
         [](const Outcome& o) {
             std::set<std::pair<std::string, std::string>> seen;
             for (const auto& unit : test::badgesAndTexts(o.chunks)) {
                 // Short units (a heading alone) may well repeat; whole passages do not.
                 if (unit.second.size() > 400) {
                     // The insert reports false when the same badge and text were already seen,
                     // which is what a chapter read a second time would produce.
                     EXPECT_TRUE(seen.insert(unit).second) << unit.first << ": " << unit.second;
                 }
             }
             // Keeps the duplicate check from passing merely because little was read.
             EXPECT_GT(o.chunks.size(), 200u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        c.check(import(corpus / c.file));
    }
}

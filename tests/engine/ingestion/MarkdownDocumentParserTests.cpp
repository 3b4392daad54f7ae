/*
 * Runs MarkdownDocumentParser on text in memory and on files, and checks where sections are cut,
 * how chunks are numbered, how bytes become text and which errors are thrown. The heading cases go
 * through sections(), which reduces each chunk to its title and text so that a whole parse
 * compares as a list of strings. The file cases add what text in memory cannot show: the choice of
 * encoding, the byte-order mark and unreadable paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// Each chunk as "title: text".
std::vector<std::string> sections(std::string_view markdown) {
    std::vector<std::string> out;
    for (const DocumentChunk& c : MarkdownDocumentParser{}.parse(markdown, "doc")) {
        // Relies on each chunk having a heading anchor, even for text under no heading, which gets
        // a title of the parser's own.
        out.push_back(c.anchor.asHeading()->title + ": " + c.textContent);
    }
    return out;
}

} // namespace

TEST(MarkdownDocumentParser, CutsSectionsAtHeadings) {
    struct Case {
        const char* name;
        std::string markdown;
        std::vector<std::string> expected;
    };
    // A chunk's text keeps the heading line as written, while its title loses the hashes at both
    // ends: "# Title#" gives "Title", but the hash inside "C# notes" stays. Text before the first
    // heading is titled "Overview" if a heading follows and "Document" if none does. A line with
    // nothing left once its hashes are gone starts no section.
    const std::vector<Case> cases = {
        {"text before the first heading",
         "Preface text.\n# Intro\nBody.",
         {"Overview: Preface text.", "Intro: # Intro\nBody."}},
        {"no heading at all", "just\ntext\n", {"Document: just\ntext"}},
        {"blank lines before the first heading", "\n  \n\t\n# Only\nx", {"Only: # Only\nx"}},
        {"blank file", " \n\n", {}},
        {"closing hashes", "## Title ##\nx", {"Title: ## Title ##\nx"}},
        {"hash glued to the title end", "# Title#\nx", {"Title: # Title#\nx"}},
        {"hash inside the title stays", "# C# notes\nx", {"C# notes: # C# notes\nx"}},
        {"seven hashes and a hashtag are text",
         "####### seven\n#tag\n",
         {"Document: ####### seven\n#tag"}},
        {"indented heading", "   ### Deep\nx", {"Deep: ### Deep\nx"}},
        {"only hashes is no heading", "# Real\n###\n#  #", {"Real: # Real\n###\n#  #"}},
        {"heading in a fence is text",
         "# A\n```\n# not a heading\n```\n# B",
         {"A: # A\n```\n# not a heading\n```", "B: # B"}},
        {"either marker closes a fence", "# A\n```\n~~~\n# B", {"A: # A\n```\n~~~", "B: # B"}},
        {"an unclosed fence swallows later headings",
         "# A\n~~~~\n# B\n# C",
         {"A: # A\n~~~~\n# B\n# C"}},
        {"two headings in a row", "# One\n# Two\ntext", {"One: # One", "Two: # Two\ntext"}},
        {"setext headings are text",
         "Title\n=====\nSub\n---",
         {"Document: Title\n=====\nSub\n---"}},
        {"CR LF and lone CR line ends", "# A\r\nx\ry\r\n# B", {"A: # A\nx\ny", "B: # B"}},
        {"tab after the hashes", "#\tTabbed\t#\nx", {"Tabbed: #\tTabbed\t#\nx"}},
    };
    // Whole lists are compared, so one section too many fails as surely as one missing.
    for (const Case& c : cases) {
        EXPECT_EQ(sections(c.markdown), c.expected) << c.name;
    }
}

TEST(MarkdownDocumentParser, IndexRunsAcrossSectionsWithTheParserSizes) {
    // With these sizes "#", "A", "alpha", "beta" and "gamma" fill the first chunk and "delta" goes
    // into the next, with no word repeated. A section split this way has its words joined by
    // spaces, whereas the short sections above keep their line breaks.
    MarkdownDocumentParser parser{5, 0};
    auto chunks =
        parser.parse(std::string_view("# A\nalpha beta gamma delta\n# B\nepsilon"), "doc");
    // The heading line and the first words, "delta", then section B.
    ASSERT_EQ(chunks.size(), 3u);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        // Index and id run on through the document and do not start again at section B.
        EXPECT_EQ(chunks[k].chunkIndex, static_cast<std::int64_t>(k));
        EXPECT_EQ(chunks[k].id, "doc_chunk_" + std::to_string(k));
    }
    EXPECT_EQ(chunks[0].textContent, "# A alpha beta gamma");
    EXPECT_EQ(chunks[1].textContent, "delta");
    // The second chunk of a section holds no heading line, so only its anchor tells where it
    // belongs.
    EXPECT_EQ(chunks[1].anchor, SemanticAnchor::heading("A"));
    EXPECT_EQ(chunks[2].anchor, SemanticAnchor::heading("B"));
}

TEST(MarkdownDocumentParser, ReadsFilesAsUtf8ElseLatin1) {
    const fs::path fixture = fs::path(VANTOREL_FIXTURES_DIR) / "ingestion/windows-1252.md";
    // Latin-1 maps each byte to the code point of the same number, so 0x80 becomes U+0080 and no
    // input can fail to decode.
    auto chunks = MarkdownDocumentParser{}.parse(fixture, "doc");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].anchor, SemanticAnchor::heading("\u00DCberblick"));
    // Windows-1252 quotes and the euro sign are C1 controls in Latin-1: every byte is kept.
    EXPECT_EQ(chunks[0].textContent,
              "# \u00DCberblick\n\nDas Caf\u00E9 \u0093am Markt\u0094 kostet 5 \u0080.");

    test::TempDir dir;
    // Valid UTF-8 must not be read as Latin-1, which would make two characters of the two bytes of
    // U+00DC.
    fs::path utf8 = dir.write("n.md", "# \u00DCber\nCaf\u00E9");
    EXPECT_EQ(MarkdownDocumentParser{}.parse(utf8, "d").at(0).textContent,
              "# \u00DCber\nCaf\u00E9");
    // a byte-order mark in front does not hide the first heading
    auto marked =
        MarkdownDocumentParser{}.parse(dir.write("bom.md", "\xEF\xBB\xBF# Title\nx"), "d");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].anchor, SemanticAnchor::heading("Title"));
    // The mark's three bytes are gone from the text too, not just skipped in the search for
    // headings.
    EXPECT_EQ(marked[0].textContent, "# Title\nx");
}

TEST(MarkdownDocumentParser, FailuresCarryTheirTexts) {
    test::TempDir dir;
    fs::path missing = dir.file("gone.md");
    // Caught by hand because both the error's value and its text are compared; ADD_FAILURE is
    // reached only if parse returns.
    try {
        MarkdownDocumentParser{}.parse(missing, "doc");
        ADD_FAILURE();
    } catch (const MarkdownParserError& e) {
        EXPECT_EQ(e, MarkdownParserError::fileNotFound(missing));
        EXPECT_EQ(e.errorDescription(), "Markdown file not found at " + missing.string());
    }
    try {
        // A folder does exist, so it counts as unreadable and not as missing.
        MarkdownDocumentParser{}.parse(dir.path(), "doc");
        ADD_FAILURE();
    } catch (const MarkdownParserError& e) {
        EXPECT_EQ(e, MarkdownParserError::unreadableContent(dir.path()));
        EXPECT_EQ(e.errorDescription(),
                  "Failed to read text content from markdown file at " + dir.path().string());
    }
    // The path is the same on both sides, so the kind of error must take part in the comparison.
    EXPECT_FALSE(MarkdownParserError::fileNotFound(missing) ==
                 MarkdownParserError::unreadableContent(missing));
    // A file of blank lines is no failure: it parses to an empty list.
    EXPECT_TRUE(MarkdownDocumentParser{}.parse(dir.write("blank.md", "\n \n"), "doc").empty());
}

// Sections' chunks are gathered without regrowing a vector beside the file's text.
TEST(MarkdownDocumentParser, ManySectionsComeWithoutSpareRoomAndInOrder) {
    std::string markdown;
    for (int i = 0; i < 1500; ++i) {
        markdown +=
            "# Clause " + std::to_string(i) + "\nText of clause " + std::to_string(i) + ".\n";
    }
    const std::vector<DocumentChunk> chunks =
        MarkdownDocumentParser{}.parse(std::string_view(markdown), "doc");
    ASSERT_EQ(chunks.size(), 1500u);
    // Holds only if the vector got its exact size at once; growth by doubling would end at room
    // for 2048.
    EXPECT_EQ(chunks.capacity(), chunks.size());
    EXPECT_EQ(chunks[1499].anchor, SemanticAnchor::heading("Clause 1499"));
    EXPECT_EQ(chunks[1499].chunkIndex, 1499);
}

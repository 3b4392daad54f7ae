// Plain text, CSV and Markdown are chunked exactly as they always were: every chunk's index,
// anchor, token count and text, summed up as one digest per input, for the corpus text files
// and for generated texts that take each path of the chunker (long paragraphs, sentences
// beyond the target, runs of words, words cut into pieces). A digest that changes means stored
// libraries would no longer match what a new import of the same file gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/Sha256.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

const fs::path corpus = VANTOREL_CORPUS_DIR;

std::string digestOf(const std::vector<DocumentChunk>& chunks) {
    Sha256 sha;
    for (const DocumentChunk& c : chunks) {
        sha.update(std::to_string(c.chunkIndex) + "|" + c.id + "|" + c.anchor.toJson().dump() +
                   "|" + std::to_string(c.tokenCount) + "|");
        sha.update(c.textContent);
        sha.update(std::string_view("\x1F", 1));
    }
    return std::to_string(chunks.size()) + ":" + Sha256::hex(sha.finish()).substr(0, 16);
}

std::vector<DocumentChunk> chunkPlain(std::string_view text) {
    std::int64_t index = 0;
    return SemanticChunker::chunkText(text, "doc", SemanticAnchor::heading("Section 1"), 500, 50,
                                      index);
}

// A deterministic stream of pseudo-random numbers, so generated texts never change.
struct Numbers {
    explicit Numbers(std::uint32_t seed = 12345) : state(seed) {}
    std::uint32_t state;
    std::uint32_t next(std::uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    }
};

const std::vector<std::string> kWords = {
    "the",
    "tenant",
    "shall",
    "keep",
    "premises",
    "in",
    "good",
    "repair",
    "Straße",
    "naïve",
    "e\u0301t\u00E9",
    "\u00A7",
    "4.2",
    "Dr.",
    "U.S.",
    "clause",
    "notice",
    "days",
    "agreement",
    "party",
    "\u65E5\u672C\u8A9E",
    "\U0001F44D\U0001F3FD",
};
// Separators between words: white space of several kinds, and sentence ends.
const std::vector<std::string> kGaps = {" ",      " ",  " ",  " ",  "  ", "\t", "\u00A0",
                                        "\u3000", ". ", "! ", "? ", "\n", ", ", " \u2028"};

std::string words(Numbers& n, std::size_t count, const std::vector<std::string>& gaps) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += kWords[n.next(static_cast<std::uint32_t>(kWords.size()))];
        out += gaps[n.next(static_cast<std::uint32_t>(gaps.size()))];
    }
    return out;
}

std::map<std::string, std::string> generatedTexts() {
    std::map<std::string, std::string> texts;
    Numbers n;
    texts["one line with sentences"] = words(n, 30000, kGaps);
    texts["one sentence of words"] = words(n, 20000, {" ", "  ", "\t", "\u00A0", "\u3000"});
    std::string noSpaces;
    for (int i = 0; i < 3000; ++i) {
        noSpaces += kWords[n.next(static_cast<std::uint32_t>(kWords.size()))];
    }
    texts["no white space"] = noSpaces + "\r\n" + noSpaces;
    std::string paragraphs;
    for (int i = 0; i < 3000; ++i) {
        paragraphs += words(n, 1 + n.next(40), kGaps);
        paragraphs += i % 7 == 0 ? "\n\n\n" : (i % 5 == 0 ? "\r\n\r\n" : "\n\n");
    }
    texts["paragraphs"] = paragraphs;
    std::string mixed;
    for (int i = 0; i < 60; ++i) {
        mixed += words(n, 400 + n.next(3000), kGaps) + "\n\n";
        mixed += std::string(n.next(9000), 'x') + "\n\n";
    }
    texts["mixed paragraphs"] = mixed;
    std::string csv;
    for (int row = 0; row < 8000; ++row) {
        csv += std::to_string(row) + "," +
               kWords[n.next(static_cast<std::uint32_t>(kWords.size()))] + ",\"" +
               words(n, 3, {" "}) + "\"," + std::to_string(n.next(100000)) + "\n";
    }
    texts["csv"] = csv;
    std::string cjk;
    for (int i = 0; i < 9000; ++i) {
        cjk += i % 13 == 12 ? "\u3002" : "\u5951\u7D04";
    }
    texts["cjk without spaces"] = cjk;
    return texts;
}

// Texts beyond the size up to which characters are counted whole, with bytes that are no
// UTF-8 among them: a word that is cut into pieces, and a long paragraph of sentences.
std::map<std::string, std::string> largeGeneratedTexts() {
    std::map<std::string, std::string> texts;
    Numbers n(54321);
    std::string word;
    for (int i = 0; i < 20000; ++i) {
        word += kWords[n.next(static_cast<std::uint32_t>(kWords.size()))];
        if (i % 997 == 0) {
            word += "\xFF\xC3";
        }
    }
    texts["long word with bad bytes"] = word + "\r\n" + word.substr(0, 5000);
    std::vector<std::string> gaps = kGaps;
    gaps.push_back(" \xE2\x82 ");
    texts["long paragraph with bad bytes"] = words(n, 40000, gaps);
    return texts;
}

// Markdown without headings and with CR line ends only: one section of all the text.
std::string largeMarkdownWithoutHeadings() {
    Numbers n(777);
    std::string md;
    for (int line = 0; line < 3000; ++line) {
        md += words(n, 1 + n.next(30), kGaps) + (line % 4 == 0 ? "\r\r" : "\r");
    }
    return md;
}

std::string generatedMarkdown() {
    Numbers n;
    std::string md = "Intro before any heading.\r\n\r\n";
    for (int s = 0; s < 40; ++s) {
        md += std::string(1 + s % 6, '#') + " Section " + std::to_string(s) + " ##\n";
        md += words(n, n.next(2500), kGaps) + "\n\n";
        if (s % 9 == 3) {
            md += "```\n# not a heading\n" + words(n, 50, {" "}) + "\n~~~\n";
        }
        if (s % 11 == 5) {
            md += "\r" + std::string(7, '#') + " plain\r\n#hashtag\n";
        }
    }
    return md;
}

} // namespace

TEST(TextChunkingRegression, GeneratedTextsKeepTheirChunks) {
    const std::map<std::string, std::string> expected = {
        {"cjk without spaces", "11:a4749cc8bbf8820b"},
        {"csv", "160:cc487c391f992342"},
        {"mixed paragraphs", "1028:3a3d82a4619db3ca"},
        {"no white space", "26:7a6542f851973d2e"},
        {"one line with sentences", "99:8225952608ecb939"},
        {"one sentence of words", "75:ac34ac8f46e76473"},
        {"paragraphs", "211:f89c19f52c402c5b"},
    };
    for (const auto& [name, text] : generatedTexts()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(expected.count(name));
        EXPECT_EQ(digestOf(chunkPlain(text)), expected.at(name));
    }
    MarkdownDocumentParser markdown{500, 50};
    EXPECT_EQ(digestOf(markdown.parse(std::string_view(generatedMarkdown()), "doc")),
              "194:9a14bcd74649a2bc");

    // The same Markdown read from a file.
    test::TempDir dir;
    fs::path file = dir.path() / "generated.md";
    {
        std::ofstream out(file, std::ios::binary);
        out << generatedMarkdown();
    }
    EXPECT_EQ(digestOf(markdown.parse(file, "doc")), "194:9a14bcd74649a2bc");
}

TEST(TextChunkingRegression, LargeGeneratedTextsKeepTheirChunks) {
    const std::map<std::string, std::string> expected = {
        {"long paragraph with bad bytes", "134:29136072c0cda7aa"},
        {"long word with bad bytes", "83:7437263bad8845ff"},
    };
    for (const auto& [name, text] : largeGeneratedTexts()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(expected.count(name));
        EXPECT_EQ(digestOf(chunkPlain(text)), expected.at(name));
    }
    MarkdownDocumentParser markdown{500, 50};
    EXPECT_EQ(digestOf(markdown.parse(std::string_view(largeMarkdownWithoutHeadings()), "doc")),
              "179:d6cf358b87c01cfd");
    test::TempDir dir;
    fs::path file = dir.path() / "large.md";
    {
        std::ofstream out(file, std::ios::binary);
        out << largeMarkdownWithoutHeadings();
    }
    EXPECT_EQ(digestOf(markdown.parse(file, "doc")), "179:d6cf358b87c01cfd");
}

TEST(TextChunkingRegression, CorpusTextFilesKeepTheirChunks) {
    const std::map<std::string, std::string> expected = {
        {"README.md", "3:e26a11d8aaf47dee"},
        {"contracts-cuad-sample/ATENTOSA_07_06_2020-EX-99.1-JOINT FILING AGREEMENT.txt",
         "2:234a58e6b3439ea3"},
        {"contracts-cuad-sample/AzulSa_20170303_F-1A_EX-10.3_9943903_EX-10.3_Maintenance "
         "Agreement2.txt",
         "11:0a100aea84275080"},
        {"contracts-cuad-sample/BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First "
         "Amendment.txt",
         "4:28859a52d5a843c8"},
        {"contracts-cuad-sample/"
         "BLACKROCKMUNIHOLDINGSINVESTMENTQUALITYFUND_04_07_2020-EX-99.01-JOINT FILING "
         "AGREEMENT.txt",
         "1:89131fdbfe02f928"},
        {"contracts-cuad-sample/"
         "BellringBrandsInc_20190920_S-1_EX-10.12_11817081_EX-10.12_Manufacturing Agreement2.txt",
         "2:fdac9324e5b74c9d"},
        {"contracts-cuad-sample/"
         "BellringBrandsInc_20190920_S-1_EX-10.12_11817081_EX-10.12_Manufacturing Agreement3.txt",
         "5:76e052976698b3c6"},
        {"contracts-cuad-sample/"
         "BellringBrandsInc_20190920_S-1_EX-10.12_11817081_EX-10.12_Manufacturing Agreement4.txt",
         "1:d89946b4cbf638cb"},
        {"contracts-cuad-sample/CardlyticsInc_20180112_S-1_EX-10.16_11002987_EX-10.16_Maintenance "
         "Agreement2.txt",
         "2:43cce2a538a4a7c4"},
        {"contracts-cuad-sample/CardlyticsInc_20180112_S-1_EX-10.16_11002987_EX-10.16_Maintenance "
         "Agreement3.txt",
         "1:83ff093b7ac76c6f"},
        {"contracts-cuad-sample/CardlyticsInc_20180112_S-1_EX-10.16_11002987_EX-10.16_Maintenance "
         "Agreement4.txt",
         "3:08e75e9c167a6b6a"},
        {"contracts-cuad-sample/Cerus Corporation - FIRST AMEND TO SUPPLY AND MANUFACTURING "
         "AGREEMENT.txt",
         "7:bffe657c21e97a9f"},
        {"contracts-cuad-sample/GALERATHERAPEUTICS,INC_02_14_2020-EX-99.A-JOINT FILING "
         "AGREEMENT.txt",
         "3:794632b2a2bc11c4"},
        {"contracts-cuad-sample/GluMobileInc_20070319_S-1A_EX-10.09_436630_EX-10.09_Content "
         "License Agreement2.txt",
         "10:a424dae35b2736d5"},
        {"contracts-cuad-sample/GluMobileInc_20070319_S-1A_EX-10.09_436630_EX-10.09_Content "
         "License Agreement3.txt",
         "2:752e2f2d1c9ea187"},
        {"contracts-cuad-sample/SOURCE.txt", "1:20b422b323d8b3bc"},
        {"docx-mammoth/SOURCE.txt", "1:9b00254425aa16e4"},
        {"docx-python-docx/SOURCE.txt", "1:b52177ad08573bfb"},
        {"epub2-debian/SOURCE.txt", "1:663c16cbd4645894"},
        {"pdf-pdfplumber/LICENSE.txt", "1:cf3ce3188cadbabd"},
        {"pdf-pdfplumber/SOURCE.txt", "1:b5487156bc148def"},
        {"pdf-pypdf-samples/005-libreoffice-writer-password/README.md", "1:85a49adfc3553387"},
        {"pdf-pypdf-samples/007-imagemagick-images/README.md", "1:8ffd656a8ecc7fd2"},
        {"pdf-pypdf-samples/008-reportlab-inline-image/README.md", "1:1edbbd2551cb975f"},
        {"pdf-pypdf-samples/014-outlines/README.md", "1:5d3322128fe705c0"},
        {"pdf-pypdf-samples/015-arabic/README.md", "2:b66b0b12ba62cd27"},
        {"pdf-pypdf-samples/015-arabic/habibi.html", "1:7a9a52e5dc712d85"},
        {"pdf-pypdf-samples/021-pdfa/README.md", "1:591a271115582bfe"},
        {"pdf-pypdf-samples/README.md", "3:8ef1969176f00037"},
        {"pdf-pypdf-samples/SOURCE.txt", "1:959eb694a0d54d3a"},
        {"pdf-pypdf-samples/files.json", "4:1ac59ccb345bf9db"},
        {"pdf-scans-ocrmypdf/SOURCE.txt", "1:357128c0e87cafc5"},
        {"pdf-scans-ocrmypdf/tests/resources/linn.txt", "3:459b6a2063a4abe0"},
        {"pptx-python-pptx/SOURCE.txt", "1:c4bff19b8b2c7dd2"},
        {"xlsx-calamine/LICENSE-MIT.md", "1:318fb39a6c8a315e"},
        {"xlsx-calamine/SOURCE.txt", "1:060eb65068b0608c"},
    };
    std::map<std::string, std::string> actual;
    MarkdownDocumentParser markdown{500, 50};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
        std::string type = DocumentImportSupport::lowercasedExtension(entry.path());
        if (!entry.is_regular_file() || type == "pdf" || type == "docx" || type == "xlsx" ||
            type == "pptx" || type == "epub" || !DocumentImportSupport::isSupportedFile(entry)) {
            continue;
        }
        std::string name = fs::relative(entry.path(), corpus).string();
        actual[name] = type == "md" || type == "markdown"
                           ? digestOf(markdown.parse(entry.path(), "doc"))
                           : digestOf(chunkPlain(DocumentImportSupport::extractPlainText(entry)));
    }
    for (const auto& [name, digest] : actual) {
        SCOPED_TRACE(name);
        EXPECT_EQ(digest, expected.count(name) ? expected.at(name) : "not recorded");
    }
    EXPECT_EQ(actual.size(), expected.size());
}

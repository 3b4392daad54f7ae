#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/UnicodeText.h"

using namespace kestrova;

namespace {

const SemanticAnchor kAnchor = SemanticAnchor::page(7);

std::vector<std::string> texts(const std::vector<DocumentChunk>& chunks) {
    std::vector<std::string> out;
    for (const DocumentChunk& c : chunks) {
        out.push_back(c.textContent);
    }
    return out;
}

std::vector<std::string> chunk(std::string_view text, int target, int overlap) {
    std::int64_t index = 0;
    return texts(SemanticChunker::chunkText(text, "doc", kAnchor, target, overlap, index));
}

// A paragraph of `tokens` estimated tokens: one run of a letter, 4 characters per token.
std::string para(char letter, int tokens) {
    return std::string(static_cast<std::size_t>(tokens) * 4, letter);
}

std::string joinParagraphs(const std::vector<std::string>& paragraphs) {
    std::string out;
    for (const std::string& p : paragraphs) {
        out += out.empty() ? "" : "\n\n";
        out += p;
    }
    return out;
}

} // namespace

TEST(TokenEstimate, CountsTrimmedUserPerceivedCharacters) {
    struct Case {
        std::string text;
        int tokens;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {" \t\n\r\n\u00A0\u2028\u0085", 0},
        {"abcd", 1},
        {"abcde", 2},
        {"  abcde \n", 2},
        {std::string(2000, 'x'), 500},
        {std::string(2001, 'x'), 501},
        // combining marks, an emoji family and CR LF are one character each
        {"e\u0301e\u0301e\u0301e\u0301", 1},
        {"e\u0301e\u0301e\u0301e\u0301e\u0301", 2},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467x\r\nyz", 2},
        {"a\r\nb\r\nc", 2},
        // a zero-width space is not in the trim set
        {"\u200B", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SemanticChunker::estimateTokenCount(c.text), c.tokens) << c.text;
        EXPECT_EQ(SemanticChunker().estimateTokenCount(c.text), c.tokens);
    }
}

TEST(SemanticChunker, BlankTextGivesNothingAndKeepsTheIndex) {
    for (const char* blank : {"", "   ", "\n\n\n", "\t\u3000\r\n"}) {
        std::int64_t index = 4;
        EXPECT_TRUE(SemanticChunker::chunkText(blank, "d", kAnchor, 500, 50, index).empty());
        EXPECT_EQ(index, 4);
    }
}

TEST(SemanticChunker, TextWithinTargetIsOneVerbatimChunkWithAllFields) {
    const std::string inner = "First  para\n\n\n\nsecond\r\n\r\nthird   line";
    std::int64_t index = 0;
    Date before = Date::now();
    auto chunks = SemanticChunker::chunkText(" \n" + inner + "\t\n", "D1", kAnchor, 500, 50, index);
    ASSERT_EQ(chunks.size(), 1u);
    const DocumentChunk& c = chunks[0];
    EXPECT_EQ(c.textContent, inner);
    EXPECT_EQ(c.id, "D1_chunk_0");
    EXPECT_EQ(c.documentId, "D1");
    EXPECT_EQ(c.chunkIndex, 0);
    EXPECT_EQ(c.tokenCount, SemanticChunker::estimateTokenCount(inner));
    EXPECT_EQ(c.anchor, kAnchor);
    EXPECT_FALSE(c.embedding.has_value());
    EXPECT_EQ(c.embeddingModel, "");
    EXPECT_GE(c.createdAt, before);
    EXPECT_LE(c.createdAt, Date::now());
    EXPECT_EQ(index, 1);

    // 2,000 characters are exactly 500 tokens: still one chunk.
    index = 0;
    EXPECT_EQ(
        SemanticChunker::chunkText(std::string(2000, 'q'), "d", kAnchor, 500, 50, index).size(),
        1u);
}

TEST(SemanticChunker, PacksSegmentsAndCarriesOverlap) {
    struct Case {
        const char* name;
        std::vector<int> paragraphTokens;
        int target;
        int overlap;
        // expected chunks as lists of paragraph numbers
        std::vector<std::vector<int>> windows;
    };
    const std::vector<Case> cases = {
        {"each window one segment", {300, 300, 300}, 500, 50, {{0}, {1}, {2}}},
        // the second segment is larger than the overlap but carried whole all the same
        {"last segment carried whole", {200, 200, 400}, 500, 50, {{0, 1}, {1}, {2}}},
        {"no overlap", {100, 100, 100, 100, 100, 100}, 500, 0, {{0, 1, 2, 3, 4}, {5}}},
        {"negative overlap is none",
         {100, 100, 100, 100, 100, 100},
         500,
         -5,
         {{0, 1, 2, 3, 4}, {5}}},
        {"overlap takes what fits",
         {100, 100, 100, 100, 100, 100},
         500,
         150,
         {{0, 1, 2, 3, 4}, {4, 5}}},
        {"overlap of two segments",
         {100, 100, 100, 100, 100, 100, 100},
         500,
         200,
         {{0, 1, 2, 3, 4}, {3, 4, 5, 6}}},
        // an overlap above the target is clamped, and the window's first segment is never
        // carried, so every pass advances
        {"huge overlap",
         {100, 100, 100, 100, 100, 100},
         500,
         800,
         {{0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paragraphs;
        for (std::size_t k = 0; k < c.paragraphTokens.size(); ++k) {
            paragraphs.push_back(para(static_cast<char>('a' + k), c.paragraphTokens[k]));
        }
        std::vector<std::string> expected;
        for (const auto& window : c.windows) {
            std::vector<std::string> parts;
            for (int k : window) {
                parts.push_back(paragraphs[static_cast<std::size_t>(k)]);
            }
            expected.push_back(joinParagraphs(parts));
        }
        EXPECT_EQ(chunk(joinParagraphs(paragraphs), c.target, c.overlap), expected) << c.name;
    }
}

TEST(SemanticChunker, TokenCountIsTheEstimateOfTheJoinedText) {
    std::int64_t index = 0;
    auto chunks =
        SemanticChunker::chunkText(joinParagraphs({para('a', 200), para('b', 200), para('c', 400)}),
                                   "d", kAnchor, 500, 50, index);
    ASSERT_EQ(chunks.size(), 3u);
    // 800 + 2 + 800 characters: 401 tokens, one more than the two segments' 400.
    EXPECT_EQ(chunks[0].tokenCount, 401);
    for (const DocumentChunk& c : chunks) {
        EXPECT_EQ(c.tokenCount, SemanticChunker::estimateTokenCount(c.textContent));
    }
}

TEST(SemanticChunker, ParagraphBreaksAreExactlyTwoLineFeeds) {
    // Two short sentences, then a long run of words that has to be split.
    const std::string tail = "wordy wordy wordy wordy wordy wordy wordy wordy wordy wordy";
    struct Case {
        std::string separator;
        std::string firstChunk;
    };
    const std::vector<Case> cases = {
        {"\n\n", "Alpha one.\n\nBeta two."},
        {"\n\n\n", "Alpha one.\n\nBeta two."},
        // CR LF line ends hold no paragraph break: the sentences are joined by a space
        {"\r\n\r\n", "Alpha one. Beta two."},
        {"\n \n", "Alpha one. Beta two."},
    };
    for (const Case& c : cases) {
        auto got = chunk("Alpha one." + c.separator + "Beta two." + c.separator + tail, 10, 0);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], c.firstChunk);
        EXPECT_EQ(got.back(), "wordy wordy wordy wordy wordy");
    }
}

TEST(SemanticChunker, LongSentencesBecomeRunsOfWordsWithSingleSpaces) {
    // One sentence of 12 words of 2 tokens each, spaced irregularly, target 5: runs of two words.
    std::string sentence;
    for (int k = 0; k < 12; ++k) {
        sentence += "word" + std::to_string(k % 10) + (k % 3 == 0 ? " \t " : " ");
    }
    auto got = chunk(sentence, 5, 0);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "word0 word1");
    EXPECT_EQ(got[5], "word0 word1");
}

TEST(SemanticChunker, OverlongWordsAreCutIntoPiecesOfWholeCharacters) {
    EXPECT_EQ(chunk(std::string(5000, 'z'), 500, 50),
              (std::vector<std::string>{std::string(2000, 'z'), std::string(2000, 'z'),
                                        std::string(1000, 'z')}));
    // A 600-token paragraph without white space between two small ones: its pieces never
    // share a window with the paragraph before, and its last piece opens no paragraph.
    const std::string a = para('a', 100), b = para('b', 600), c = para('c', 100);
    EXPECT_EQ(chunk(joinParagraphs({a, b, c}), 500, 50),
              (std::vector<std::string>{a, b.substr(0, 2000), b.substr(2000) + "\n\n" + c}));

    // A target of 0 counts as 1: pieces of 4 characters, and a cluster is never split.
    std::string accented;
    for (int k = 0; k < 10; ++k) {
        accented += "e\u0301";
    }
    auto pieces = chunk(accented, 0, 0);
    ASSERT_EQ(pieces.size(), 3u);
    std::string rejoined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_EQ(unicode::graphemeCount(pieces[k]), k < 2 ? 4u : 2u);
        rejoined += pieces[k];
    }
    EXPECT_EQ(rejoined, accented);
}

TEST(SemanticChunker, IndexRunsOnAcrossCalls) {
    std::int64_t index = 0;
    std::string text = joinParagraphs({para('a', 300), para('b', 300), para('c', 300)});
    auto first = SemanticChunker::chunkText(text, "doc", kAnchor, 500, 50, index);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(index, 3);
    auto second =
        SemanticChunker().chunkText("short", "doc", SemanticAnchor::heading("H"), 500, 50, index);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].chunkIndex, 3);
    EXPECT_EQ(second[0].id, "doc_chunk_3");
    EXPECT_EQ(second[0].anchor, SemanticAnchor::heading("H"));
    EXPECT_EQ(index, 4);
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(first[k].chunkIndex, static_cast<std::int64_t>(k));
        EXPECT_EQ(first[k].anchor, kAnchor);
    }
}

// A large text's chunks come in a vector of exactly their number, in order: a vector grown
// chunk by chunk would hold room for up to as many again beside the text being cut.
TEST(SemanticChunker, ManyChunksComeWithoutSpareRoomAndInOrder) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "Sentence number " + std::to_string(i) + " of a long memo.\n\n";
    }
    std::int64_t index = 0;
    const std::vector<DocumentChunk> chunks =
        SemanticChunker::chunkText(text, "d", SemanticAnchor::page(1), 4, 0, index);
    ASSERT_GT(chunks.size(), 2000u); // more than one block of the list that collects them
    EXPECT_EQ(chunks.capacity(), chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        ASSERT_EQ(chunks[i].chunkIndex, static_cast<std::int64_t>(i));
    }
    EXPECT_TRUE(chunks.back().textContent.ends_with("memo."));
}

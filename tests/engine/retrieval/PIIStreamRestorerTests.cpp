/*
 * Checks that placeholders such as [PERSON_1] are turned back into their texts when an answer
 * arrives in pieces. One restorer takes the pieces in order and is then flushed, so an unfinished
 * tail carried between calls shows up in a later output or in the flush. One test pins what each
 * call returns, the other that the joined result does not depend on where the answer is cut.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/retrieval/PIIStreamRestorer.h"

using namespace kestrova;

namespace {

const PlaceholderMap names = {{"[PERSON_1]", "Ann Lee"}, {"[ORG_12]", "Acme [Intl]"}};

// Feeds the pieces, then flushes; returns each output.
std::vector<std::string> run(const PlaceholderMap& map, const std::vector<std::string>& pieces) {
    PIIStreamRestorer restorer(map);
    std::vector<std::string> out;
    for (const std::string& piece : pieces) {
        out.push_back(restorer.processChunk(piece));
    }
    out.push_back(restorer.flush());
    return out;
}

} // namespace

TEST(PIIStreamRestorer, HoldsBackOnlyWhatMayBecomeAPlaceholder) {
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> expected; // one per piece, then the flush
    };
    // An open bracket is held while it could still become a placeholder: "[PER" waits, "[b" goes
    // out at once. The wait is bounded: "[" plus 24 capitals stays until the flush, one capital
    // more is released immediately.
    std::vector<Case> cases = {
        {{"Hello [PER", "SON_1], welcome"}, {"Hello ", "Ann Lee, welcome", ""}},
        {{"see [SOURCE"}, {"see ", "[SOURCE"}},
        {{"[1]"}, {"[1]", ""}},
        {{"[ABCDEFGHIJKLMNOPQRSTUVWXY"}, {"[ABCDEFGHIJKLMNOPQRSTUVWXY", ""}},
        {{"[ABCDEFGHIJKLMNOPQRSTUVWX"}, {"", "[ABCDEFGHIJKLMNOPQRSTUVWX"}},
        {{"end [", "x"}, {"end ", "[x", ""}},
        {{"a [b", "[ c"}, {"a [b", "[ c", ""}},
        {{"[PERSON_2] stays"}, {"[PERSON_2] stays", ""}},
        // A restored text holding "[" is not held back by it.
        {{"[ORG_12]"}, {"Acme [Intl]", ""}},
        {{}, {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(names, c.pieces), c.expected) << c.pieces.size();
    }
    EXPECT_EQ(run({}, {"a [PER", "SON_1]"}), (std::vector<std::string>{"a ", "[PERSON_1]", ""}));
}

TEST(PIIStreamRestorer, SameAnswerSplitAnywhereRestoresTheSame) {
    const std::string answer =
        "[PERSON_1] met [ORG_12] about [PERSON_1]'s lease [1]; [PERSON_3] é😀 [PERS";
    const std::string expected =
        "Ann Lee met Acme [Intl] about Ann Lee's lease [1]; [PERSON_3] é😀 [PERS";
    // Offsets count bytes, so some cuts fall inside é or 😀 and must still join to the same bytes.
    // When b equals a, the middle piece is empty.
    for (std::size_t a = 0; a <= answer.size(); ++a) {
        for (std::size_t b = a; b <= answer.size(); b += 3) {
            std::string joined;
            for (const std::string& s :
                 run(names, {answer.substr(0, a), answer.substr(a, b - a), answer.substr(b)})) {
                joined += s;
            }
            ASSERT_EQ(joined, expected) << a << " " << b;
        }
    }
}

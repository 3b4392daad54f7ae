#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/TextBreaks.h"
#include "KestrovaEngine/platform/UnicodeText.h"

using namespace kestrova;

namespace {

std::vector<std::size_t> walk(BreakWalker::Kind kind, std::string_view text) {
    BreakWalker walker(kind, text);
    std::vector<std::size_t> out;
    while (std::optional<std::size_t> at = walker.next()) {
        out.push_back(*at);
    }
    return out;
}

std::vector<std::size_t> sentenceBreaks(std::string_view text) {
    std::vector<std::size_t> out;
    for (std::string_view s : unicode::sentences(text)) {
        if (out.empty()) {
            out.push_back(static_cast<std::size_t>(s.data() - text.data()));
        }
        out.push_back(static_cast<std::size_t>(s.data() + s.size() - text.data()));
    }
    return out;
}

// Texts with combining marks, emoji sequences, CR LF, other scripts and bytes that are no
// UTF-8, one of them past the size below which characters are counted the ordinary way.
std::vector<std::string> sampleTexts() {
    std::string large;
    while (large.size() < 100'000) {
        large += "Dr. Smith met e\u0301te\u0301 \U0001F468\u200D\U0001F469 at 4.2 p.m.\r\n"
                 "\u65E5\u672C\u8A9E\u3002 Bad \xFF\xC3 bytes?! ";
    }
    return {"", "a", "One. Two? Three!", "\xE2\x82", "x\r\ny\u0301\U0001F44D\U0001F3FD", large};
}

} // namespace

TEST(BreakWalker, GivesTheBoundariesOfTheWholeTextWalks) {
    for (const std::string& text : sampleTexts()) {
        SCOPED_TRACE(text.substr(0, 40));
        std::vector<std::size_t> characters = walk(BreakWalker::Kind::character, text);
        if (text.empty()) {
            EXPECT_EQ(characters, std::vector<std::size_t>{0});
        } else {
            EXPECT_EQ(characters, unicode::graphemeBoundaries(text));
        }
        std::vector<std::size_t> sentences = walk(BreakWalker::Kind::sentence, text);
        if (text.empty()) {
            EXPECT_EQ(sentences, std::vector<std::size_t>{0});
        } else {
            EXPECT_EQ(sentences, sentenceBreaks(text));
        }
    }
}

TEST(BreakWalker, WalkersOverATextAndOverPartOfItDoNotDisturbEachOther) {
    std::string text = "First sentence here. Second one e\u0301. Third.";
    BreakWalker outer(BreakWalker::Kind::sentence, text);
    std::vector<std::size_t> seen;
    while (std::optional<std::size_t> at = outer.next()) {
        seen.push_back(*at);
        BreakWalker inner(BreakWalker::Kind::sentence, std::string_view(text).substr(0, 25));
        while (inner.next()) {
        }
    }
    EXPECT_EQ(seen, sentenceBreaks(text));
}

TEST(CharacterCountUpTo, IsExactWithinTheLimitAndAboveItBeyond) {
    for (const std::string& text : sampleTexts()) {
        SCOPED_TRACE(text.substr(0, 40));
        std::size_t exact = unicode::graphemeCount(text);
        for (std::size_t limit : {std::size_t{0}, exact / 2, exact, exact + 1}) {
            std::size_t counted = characterCountUpTo(text, limit);
            if (exact <= limit) {
                EXPECT_EQ(counted, exact) << "limit " << limit;
            } else {
                EXPECT_GT(counted, limit) << "limit " << limit;
            }
        }
    }
}

TEST(TrimmedView, TrimsAsTheSystemTrims) {
    // Trim characters next to bytes that are no UTF-8 at either end among them.
    const std::vector<std::string> texts = {"",
                                            " \t\r\n",
                                            "\u00A0\u2028 word \u0085\u3000",
                                            "a b",
                                            "\u200Bz\u200B",
                                            "\xFF x \xFF",
                                            "x\xE2\x80\xA8",
                                            "x\xE2\xE2\x80\xA8",
                                            "\xF0\x9F\xE2\x80\xA8",
                                            "x\xE2\x80\xA8\x80",
                                            "\xE2\x80\xA8\x80 ",
                                            " \xC2",
                                            "\xC2\xA0\xA0",
                                            "\x85 y\xC2\x85"};
    for (const std::string& text : texts) {
        std::string_view view = unicode::trimmedView(text);
        EXPECT_EQ(std::string(view), unicode::trim(text)) << text;
        if (!view.empty()) {
            EXPECT_GE(view.data(), text.data()); // a view of the text itself
            EXPECT_LE(view.data() + view.size(), text.data() + text.size());
        }
    }
}

/*
 * Feeds text to LineSplitter in pieces and compares the lines that come out, first whole, then cut
 * at every position. LF, CR and CRLF each count as one break, which forces the splitter to
 * remember a trailing CR between calls to feed. Finished lines are appended to the caller's vector
 * at once, and finish hands over what is left.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/platform/LineSplitter.h"

using kestrova::LineSplitter;

namespace {

std::vector<std::string> splitPieces(const std::vector<std::string_view>& pieces) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (auto piece : pieces) {
        splitter.feed(piece, lines);
    }
    // Without this call an unterminated last line such as "one line" would be missing. After a
    // closing break it adds nothing: "a\nb\n" gives two lines, not three.
    splitter.finish(lines);
    return lines;
}

struct Case {
    std::string input;
    std::vector<std::string> lines;
};

const std::vector<Case> kCases = {
    {"", {}},
    {"one line", {"one line"}},
    {"a\nb\n", {"a", "b"}},
    {"a\r\nb\r\n", {"a", "b"}},
    {"a\rb\r", {"a", "b"}},
    {"a\r\n\r\nb", {"a", "", "b"}},
    {"a\n\rb", {"a", "", "b"}}, // LF then CR is two breaks, not one
    {"a\r\r\nb", {"a", "", "b"}},
    {"\n\n", {"", ""}},
    {"data: {\"x\":\"\xC3\xA9\xE2\x82\xAC\"}\r\n\r\ndata: [DONE]",
     {"data: {\"x\":\"\xC3\xA9\xE2\x82\xAC\"}", "", "data: [DONE]"}},
    {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\rtail\r", {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "tail"}},
};

} // namespace

TEST(LineSplitter, SplitsOnLfCrAndCrlf) {
    for (const auto& c : kCases) {
        EXPECT_EQ(splitPieces({c.input}), c.lines) << c.input;
    }
}

TEST(LineSplitter, SameLinesWhereverTheInputIsCut) {
    for (const auto& c : kCases) {
        std::string_view input = c.input;
        // Cuts at 0 and at the full size are included, so one of the pieces is empty and must
        // change nothing.
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            EXPECT_EQ(splitPieces({input.substr(0, cut), input.substr(cut)}), c.lines)
                << c.input << " cut at " << cut;
        }
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < input.size(); ++i) {
            bytes.push_back(input.substr(i, 1));
        }
        EXPECT_EQ(splitPieces(bytes), c.lines) << c.input << " byte by byte";
    }
}

TEST(LineSplitter, HandsOnLinesBeforeTheEnd) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    splitter.feed("first\r", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"first"}); // a CR ends the line at once
    // This LF completes the CRLF begun in the previous piece, so it adds no blank line; "sec"
    // stays pending as 3 bytes until its own break arrives.
    splitter.feed("\nsec", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"first"});
    EXPECT_EQ(splitter.pendingSize(), 3u);
    splitter.feed("ond\n", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
}

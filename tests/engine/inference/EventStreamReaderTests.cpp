#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KestrovaEngine/inference/EventStreamReader.h"

using namespace kestrova;

namespace {

std::vector<std::string> read(const std::vector<std::string_view>& pieces) {
    EventStreamReader reader;
    std::vector<std::string> payloads;
    for (std::string_view piece : pieces) {
        reader.feed(piece, payloads);
    }
    reader.finish(payloads);
    return payloads;
}

} // namespace

TEST(EventStreamReader, GivesTheSamePayloadsWhereverTheBytesAreCut) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> payloads;
    };
    const std::vector<Case> cases = {
        {"chat completion chunks with CRLF, a comment and the end marker",
         ": keep-alive\r\n\r\n"
         "data: {\"choices\":[{\"delta\":{\"content\":\"Clause\"}}]}\r\n\r\n"
         "data:{\"choices\":[{\"delta\":{\"content\":\" 4\"}}]}\r\n\r\n"
         "data: [DONE]\r\n\r\n",
         {"{\"choices\":[{\"delta\":{\"content\":\"Clause\"}}]}",
          "{\"choices\":[{\"delta\":{\"content\":\" 4\"}}]}", "[DONE]"}},
        {"typed events with event lines, bare CR breaks and an empty data line",
         "event: message_start\ndata: {\"type\":\"message_start\"}\n\n"
         "event: ping\rdata:\r\r"
         "event: content_block_delta\n"
         "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"§ 12 — Frist\"}}\n\n",
         {"{\"type\":\"message_start\"}", "",
          "{\"type\":\"content_block_delta\",\"delta\":{\"text\":\"§ 12 — Frist\"}}"}},
        {"an invalid byte replaced, a last line without a line break kept",
         "data: caf\xC3\xA9 \xFF ok\n\n  data: last  ",
         {"caf\xC3\xA9 \xEF\xBF\xBD ok", "last"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string_view body = test.body;
        EXPECT_EQ(read({body}), test.payloads);
        for (std::size_t cut = 0; cut <= body.size(); ++cut) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut));
            ASSERT_EQ(read({body.substr(0, cut), body.substr(cut)}), test.payloads);
        }
        std::vector<std::string_view> bytes;
        for (std::size_t at = 0; at < body.size(); ++at) {
            bytes.push_back(body.substr(at, 1));
        }
        EXPECT_EQ(read(bytes), test.payloads) << "one byte a read";
    }
}

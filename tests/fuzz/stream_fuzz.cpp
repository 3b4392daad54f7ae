// Drives the pieces that read a model server's bytes and a configured address: the line splitter
// and the thinking-tag parser must give the same result wherever the input is cut (the parser
// wherever it is cut between characters), and an address that parses must parse again from its
// own text and from its wire form to the same scheme, host and port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/inference/ThinkingTagStreamParser.h"
#include "KestrovaEngine/platform/LineSplitter.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "KestrovaEngine/platform/WebAddress.h"

using namespace kestrova;

namespace {

std::vector<std::string> lines(std::string_view input, const std::vector<std::size_t>& cuts) {
    LineSplitter splitter;
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        splitter.feed(input.substr(from, cut - from), out);
        from = cut;
    }
    splitter.feed(input.substr(from), out);
    splitter.finish(out);
    return out;
}

// Thinking and content as two texts, tagged by kind in order of change.
std::vector<std::pair<bool, std::string>> thoughts(const std::string& text,
                                                   const std::vector<std::size_t>& cuts) {
    ThinkingTagStreamParser parser;
    std::vector<std::pair<bool, std::string>> out;
    auto add = [&](const std::vector<InferenceStreamChunk>& chunks) {
        for (const auto& chunk : chunks) {
            bool thinking = chunk.asThinking() != nullptr;
            const std::string& piece =
                thinking ? chunk.asThinking()->text : chunk.asContent()->text;
            if (piece.empty()) {
                std::abort(); // the parser never emits an empty piece
            }
            if (!out.empty() && out.back().first == thinking) {
                out.back().second += piece;
            } else {
                out.emplace_back(thinking, piece);
            }
        }
    };
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        add(parser.feed(text.substr(from, cut - from)));
        from = cut;
    }
    add(parser.feed(text.substr(from)));
    add(parser.finish());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);

    std::vector<std::size_t> byteCuts;
    for (std::size_t c = data[0] % 5, step = 1 + data[1] % 13; c < input.size(); c += step) {
        byteCuts.push_back(c);
    }
    if (lines(input, {}) != lines(input, byteCuts)) {
        std::abort();
    }

    std::string text = unicode::toUtf8(unicode::toUtf16(input));
    std::vector<std::size_t> boundaries = unicode::graphemeBoundaries(text);
    std::vector<std::size_t> characterCuts;
    for (std::size_t i = 1 + data[2] % 3; i + 1 < boundaries.size(); i += 1 + data[2] % 7) {
        characterCuts.push_back(boundaries[i]);
    }
    if (thoughts(text, {}) != thoughts(text, characterCuts)) {
        std::abort();
    }

    if (auto address = WebAddress::parse(input)) {
        auto again = WebAddress::parse(address->absoluteString());
        if (!again || again->scheme() != address->scheme() || again->host() != address->host() ||
            again->port() != address->port() || again->path() != address->path()) {
            std::abort();
        }
        // The wire form is sent only for addresses with a host.
        if (address->host()) {
            auto wire = WebAddress::parse(address->requestText());
            if (!wire || wire->host() != address->host() || wire->port() != address->port() ||
                wire->path() != address->path() || wire->query() != address->query()) {
                std::abort();
            }
        }
    }
    return 0;
}

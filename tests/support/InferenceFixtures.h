// Small builders of the records that chat requests carry, for the back-end tests.
#pragma once

#include <string>

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova::test {

inline ChatMessage chatMessage(ChatMessage::Role role, std::string content) {
    ChatMessage m;
    m.role = role;
    m.content = std::move(content);
    m.thinkingContent = "stored reasoning"; // never sent
    return m;
}

inline DocumentChunk passage(std::string text, SemanticAnchor anchor) {
    DocumentChunk chunk;
    chunk.textContent = std::move(text);
    chunk.anchor = std::move(anchor);
    return chunk;
}

// An API key whose JSON-escaped and percent-encoded forms differ from it, in the forms a
// server may echo it in an error.
struct EchoedKey {
    static constexpr const char* plain = R"(sk-ant/Te+st="k\ey)";
    static constexpr const char* jsonEscaped = R"(sk-ant/Te+st=\"k\\ey)";
    static constexpr const char* percentEncoded = "sk-ant%2FTe%2Bst%3D%22k%5Cey";
    // "+" as "\u002B" and "/" as "\/", as a common JSON encoder writes them by default.
    static constexpr const char* plusAsUnicodeEscape = R"(sk-ant\/Te\u002Bst=\"k\\ey)";
    // Every character as "\u00XX".
    static std::string everyCharacterEscaped() {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : std::string(plain)) {
            out += "\\u00";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
        return out;
    }
};

} // namespace kestrova::test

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

} // namespace kestrova::test

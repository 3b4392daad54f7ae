// Turns a question, the retrieved passages and the chat history into the system prompt and the
// user prompt sent to the model, within a token budget, numbering the passages "[SOURCE n]"
// and recording which number stands for which document and place.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova::ContextAssembler {

// The built-in system prompt: five lines, no line feed at the end.
extern const std::string defaultSystemPrompt;

struct AssembledPrompt {
    std::string systemPrompt;
    std::string userPrompt;
    std::vector<CitedAnchor> citedAnchors; // in source-number order
    // What the user prompt holds, for a caller that sends the request in parts (a passage list
    // and a message list) and must send and mask exactly what was counted: the chunks taken as
    // passages, in source-number order (the first cut to the share when it alone did not fit,
    // with its tokenCount estimated anew), and the history messages taken, oldest first.
    std::vector<DocumentChunk> keptChunks;
    std::vector<ChatMessage> keptHistory;
    bool operator==(const AssembledPrompt&) const = default;
};

// Budgets (token estimates): of max(maxTokens, 100), 15 % for the history and 50 % for the
// passages, each at least 1. The system prompt is cut to the history share when it exceeds
// it; passages are taken in order until one does not fit (a first passage that alone does
// not fit is sent cut); history is taken from the newest message back while it fits, system
// messages left out. The question is used exactly as given and never cut. Never fails.
AssembledPrompt assemblePrompt(std::string_view query, const std::vector<DocumentChunk>& chunks,
                               const std::vector<ChatMessage>& history,
                               const std::map<std::string, std::string>& documentTitles,
                               const std::optional<std::string>& systemPromptOverride,
                               int maxTokens);

// "[SOURCE n] (badge)" and a line feed, then the chunk's text.
std::string formatPassage(const DocumentChunk& chunk, std::int64_t sourceIndex);

} // namespace kestrova::ContextAssembler

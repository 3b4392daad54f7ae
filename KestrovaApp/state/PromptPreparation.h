// The pure steps of preparing a chat request: the history filter, prompt assembly with what it
// kept, and masking of everything that would leave the machine for a cloud engine.
#pragma once

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/retrieval/PIIRedactionSession.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Every message but the assistant messages whose content is blank.
std::vector<kestrova::ChatMessage>
excludingEmptyAssistantMessages(const std::vector<kestrova::ChatMessage>& messages);

struct PreparedPrompt {
    std::string systemPrompt;
    std::string userPrompt;
    std::vector<kestrova::CitedAnchor> citedAnchors;
    // What the prompt holds: the passages as kept (cut where cut, embeddings cleared) and the
    // earlier messages kept within the budget. These, and only these, are sent.
    std::vector<kestrova::DocumentChunk> keptChunks;
    std::vector<kestrova::ChatMessage> keptHistory;
};

// Prompt assembly within 8192 tokens.
PreparedPrompt preparePrompt(const std::string& query, const std::vector<kestrova::DocumentChunk>& chunks,
                             const std::vector<kestrova::ChatMessage>& history,
                             const std::map<std::string, std::string>& documentTitles,
                             const std::string& customSystemPrompt);

// The system prompt alone, for a changed custom system prompt.
std::string systemPromptFor(const std::string& customSystemPrompt);

struct MaskedRequest {
    std::string systemPrompt;
    std::vector<kestrova::DocumentChunk> chunks;
    std::vector<kestrova::ChatMessage> messages;
    kestrova::PIIRedactionSession session;
};

// One masking session over the system prompt, every passage (heading and sheet names too),
// every message and the preview query (counted, then discarded); the note that tells the model
// to keep the placeholders is added when anything was masked.
MaskedRequest obfuscateForCloud(const std::string& systemPrompt,
                                const std::vector<kestrova::DocumentChunk>& chunks,
                                const std::vector<kestrova::ChatMessage>& messages,
                                const std::optional<std::string>& previewUserQuery);

} // namespace vantorel

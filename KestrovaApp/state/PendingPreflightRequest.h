// A prepared chat request: held at the preflight gate, or kept for a retry of its answer. Its
// prompts are never stored masked; execution masks them again.
#pragma once

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/retrieval/BudgetSettings.h"
#include "KestrovaEngine/retrieval/PreflightEstimate.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// A retry of an answer cut at its output limit: it runs into that answer, without a new user
// turn, with a limit raised from the one the answer used.
struct OutputLimitRetry {
    std::string messageId;
    int usedMaxTokens = 0;

    bool operator==(const OutputLimitRetry&) const = default;
};

struct PendingPreflightRequest {
    std::string id;
    std::string sessionId;
    std::string userQuery;
    // The passages exactly as prompt assembly kept them (cut where it cut), embeddings cleared:
    // what the estimate counts, what the citations number and what is sent.
    std::vector<kestrova::DocumentChunk> retrievedChunks;
    std::string assembledSystemPrompt;
    std::string assembledUserPrompt;
    std::vector<kestrova::CitedAnchor> citedAnchors;
    // The earlier messages prompt assembly kept within its budget, oldest first; sent before
    // the question.
    std::vector<kestrova::ChatMessage> keptHistory;
    std::string modelIdentifier;
    kestrova::TokenBudgetMode mode = kestrova::TokenBudgetMode::autoElastic;
    int manualCapTokens = 8192;
    int elasticCeilingTokens = 16384;
    bool enableThinking = true;
    kestrova::PreflightEstimate estimate;
    bool obfuscateCloudPII = false;
    int redactedPIIEntityCount = 0;
    // Set while a retry waits at the gate, and for the run of a retry.
    std::optional<OutputLimitRetry> retry;

    bool operator==(const PendingPreflightRequest&) const = default;
    // Whether any of its passages comes from the document.
    bool carriesDocument(const std::string& documentId) const;
};

} // namespace vantorel

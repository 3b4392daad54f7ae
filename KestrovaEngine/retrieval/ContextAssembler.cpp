/*
 * The token budget is split first, then the system prompt is cut to size, passages are taken from
 * the front of the chunk list, and the history is walked backwards and turned round at the end.
 * Both walks stop at the first item that does not fit, so a shorter one further on is not tried in
 * its place. A passage's number is its position in the chunk list plus one, and the same number
 * goes into the prompt text and into the cited anchor, which ties a "[2]" in an answer to its
 * document.
 */
#include "KestrovaEngine/retrieval/ContextAssembler.h"

#include <algorithm>

#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::ContextAssembler {
namespace {

constexpr std::size_t snippetCharacters = 200;

int estimate(std::string_view text) {
    return SemanticChunker::estimateTokenCount(text);
}

std::string_view roleLabel(ChatMessage::Role role) {
    switch (role) {
    case ChatMessage::Role::user:
        return "User";
    case ChatMessage::Role::assistant:
        return "Assistant";
    case ChatMessage::Role::system:
        return "System";
    }
    // Catches a role value that no case names: without it such a value would run off the end of a
    // function that must return one.
    return "System";
}

CitedAnchor citedAnchor(const DocumentChunk& chunk, std::int64_t sourceIndex,
                        const std::map<std::string, std::string>& documentTitles) {
    auto title = documentTitles.find(chunk.documentId);
    // A document without an entry in the title map is shown by its id, so a missing title does not
    // cost the citation.
    return CitedAnchor(sourceIndex, chunk.documentId,
                       title != documentTitles.end() ? title->second : chunk.documentId,
                       chunk.anchor, unicode::graphemePrefix(chunk.textContent, snippetCharacters));
}

std::string joinWith(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            out += separator;
        }
        out += parts[k];
    }
    return out;
}

} // namespace

const std::string defaultSystemPrompt =
    "You are Vantorel, a concise and factual document assistant.\n"
    "Your task is to answer ONLY what the user asks, considering strictly the user's specific "
    "question.\n"
    "Do NOT regurgitate, dump, or summarize the context passages unless explicitly asked to do "
    "so.\n"
    "Synthesize a direct, concise response that directly answers the user query, and append "
    "exact citations in brackets like [1] or [2] to back up every fact.\n"
    "If the context does not answer the question, state: \"The provided documents do not "
    "contain information to answer this question.\"";

std::string formatPassage(const DocumentChunk& chunk, std::int64_t sourceIndex) {
    return "[SOURCE " + std::to_string(sourceIndex) + "] (" + chunk.anchor.badgeTitle() + ")\n" +
           chunk.textContent;
}

AssembledPrompt assemblePrompt(std::string_view query, const std::vector<DocumentChunk>& chunks,
                               const std::vector<ChatMessage>& history,
                               const std::map<std::string, std::string>& documentTitles,
                               const std::optional<std::string>& systemPromptOverride,
                               int maxTokens) {
    // A maxTokens of 4000 gives 600 for the history and 2000 for the passages; 50 is raised to 100
    // and gives 15 and 50. The question, the section headings and the separators are counted
    // against neither share.
    const int total = std::max(maxTokens, 100);
    const int historyShare = std::max(1, static_cast<int>(total * 0.15));
    const int passageShare = std::max(1, static_cast<int>(total * 0.5));

    AssembledPrompt result;
    result.systemPrompt = systemPromptOverride.value_or(defaultSystemPrompt);
    if (estimate(result.systemPrompt) > historyShare) {
        // The share is turned into characters at four per token, so a share of 600 keeps 2400.
        std::size_t keep = std::max<std::size_t>(10, 4 * static_cast<std::size_t>(historyShare));
        result.systemPrompt = unicode::graphemePrefix(result.systemPrompt, keep);
    }

    std::vector<std::string> passages;
    int used = 0;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        auto sourceIndex = static_cast<std::int64_t>(k + 1);
        std::string passage = formatPassage(chunks[k], sourceIndex);
        int tokens = estimate(passage);
        // The source line is counted too, as the passage is already formatted. With a share of
        // 2000 and 1500 used, a passage of 600 ends the loop, which keeps the source numbers free
        // of gaps.
        if (used + tokens > passageShare) {
            if (passages.empty()) {
                // One oversized passage is still worth sending, cut to what the share allows.
                std::size_t keep = static_cast<std::size_t>(std::max(20, 4 * passageShare - 40));
                // The passage, the anchor and the kept chunk are all made from this cut copy, so
                // they agree. A share of 50 keeps 160 characters: 4 * 50 less 40.
                DocumentChunk cut = chunks[k];
                cut.textContent = unicode::graphemePrefix(cut.textContent, keep);
                cut.tokenCount = estimate(cut.textContent);
                passages.push_back(formatPassage(cut, sourceIndex));
                result.citedAnchors.push_back(citedAnchor(cut, sourceIndex, documentTitles));
                // The move comes last because the passage and the anchor above still read the
                // copy.
                result.keptChunks.push_back(std::move(cut));
            }
            break;
        }
        passages.push_back(std::move(passage));
        used += tokens;
        result.citedAnchors.push_back(citedAnchor(chunks[k], sourceIndex, documentTitles));
        result.keptChunks.push_back(chunks[k]);
    }

    std::vector<std::string> lines;
    int historyUsed = 0;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (it->role == ChatMessage::Role::system) {
            continue;
        }
        std::string line = std::string(roleLabel(it->role)) + ": " + it->content;
        int tokens = estimate(line);
        // Stopping here instead of skipping keeps the history an unbroken run of the latest
        // messages, system messages aside.
        if (historyUsed + tokens > historyShare) {
            break;
        }
        historyUsed += tokens;
        lines.push_back(std::move(line));
        result.keptHistory.push_back(*it);
    }
    // Both lists were filled newest first and are turned together, so keptHistory stays in step
    // with the lines of the prompt.
    std::reverse(lines.begin(), lines.end());
    std::reverse(result.keptHistory.begin(), result.keptHistory.end());
    std::string historyText = joinWith(lines, "\n");

    std::vector<std::string> sections;
    if (!passages.empty()) {
        sections.push_back("Context Passages:\n" + joinWith(passages, "\n\n"));
    }
    if (!historyText.empty()) {
        sections.push_back("Conversation History:\n" + historyText);
    }
    // The question is added whatever else was kept; with no passages and no history it is the
    // whole user prompt.
    sections.push_back("User Query: " + std::string(query));
    result.userPrompt = joinWith(sections, "\n\n");
    return result;
}

} // namespace kestrova::ContextAssembler

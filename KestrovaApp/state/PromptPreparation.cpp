/*
 * Prepares the texts of a chat request in separate steps that share no state. Filtering drops
 * blank answers, assembly fits the prompt into its budget, and masking works on copies, so the
 * caller's passages and messages keep their original text.
 */
#include "KestrovaApp/state/PromptPreparation.h"

#include "KestrovaEngine/retrieval/ContextAssembler.h"

#include <QString>

namespace vantorel {

namespace {

bool isBlank(const std::string& text) {
    // Text of only spaces or line breaks counts as blank too.
    return QString::fromStdString(text).trimmed().isEmpty();
}

} // namespace

std::vector<kestrova::ChatMessage>
excludingEmptyAssistantMessages(const std::vector<kestrova::ChatMessage>& messages) {
    std::vector<kestrova::ChatMessage> kept;
    kept.reserve(messages.size());
    for (const auto& m : messages) {
        // Only the assistant's blank messages are dropped; a blank user message stays.
        if (m.role == kestrova::ChatMessage::Role::assistant && isBlank(m.content)) {
            continue;
        }
        kept.push_back(m);
    }
    return kept;
}

PreparedPrompt preparePrompt(const std::string& query, const std::vector<kestrova::DocumentChunk>& chunks,
                             const std::vector<kestrova::ChatMessage>& history,
                             const std::map<std::string, std::string>& documentTitles,
                             const std::string& customSystemPrompt) {
    auto assembled = kestrova::ContextAssembler::assemblePrompt(query, chunks, history, documentTitles,
                                                                customSystemPrompt, 8192);
    PreparedPrompt prepared;
    prepared.systemPrompt = std::move(assembled.systemPrompt);
    prepared.userPrompt = std::move(assembled.userPrompt);
    prepared.citedAnchors = std::move(assembled.citedAnchors);
    prepared.keptChunks = std::move(assembled.keptChunks);
    prepared.keptHistory = std::move(assembled.keptHistory);
    for (auto& chunk : prepared.keptChunks) {
        chunk.embedding.reset();
    }
    return prepared;
}

std::string systemPromptFor(const std::string& customSystemPrompt) {
    // Runs the same assembly with no question, passages or history, and keeps only the system
    // part.
    return kestrova::ContextAssembler::assemblePrompt("", {}, {}, {}, customSystemPrompt, 8192)
        .systemPrompt;
}

MaskedRequest obfuscateForCloud(const std::string& systemPrompt,
                                const std::vector<kestrova::DocumentChunk>& chunks,
                                const std::vector<kestrova::ChatMessage>& messages,
                                const std::optional<std::string>& previewUserQuery) {
    MaskedRequest masked;
    // Held back in a local, because whether the note must follow is known only after everything
    // else has been masked.
    std::string prompt = masked.session.redact(systemPrompt);
    masked.chunks.reserve(chunks.size());
    for (auto chunk : chunks) {
        // Heading titles and sheet names are text from the document, so they are masked like the
        // passage. The row range is carried over, and other kinds of anchor stay as they are.
        if (const auto* heading = chunk.anchor.asHeading()) {
            chunk.anchor = kestrova::SemanticAnchor::heading(masked.session.redact(heading->title));
        } else if (const auto* row = chunk.anchor.asSheetRow()) {
            chunk.anchor = kestrova::SemanticAnchor::sheetRow(masked.session.redact(row->sheetName),
                                                              row->rowRange);
        }
        chunk.textContent = masked.session.redact(chunk.textContent);
        masked.chunks.push_back(std::move(chunk));
    }
    masked.messages.reserve(messages.size());
    for (auto message : messages) {
        message.content = masked.session.redact(message.content);
        masked.messages.push_back(std::move(message));
    }
    if (previewUserQuery) {
        // The masked text is dropped on purpose; the call matters for what it adds to the
        // session's count.
        masked.session.redact(*previewUserQuery);
    }
    // The count covers the whole session: a system prompt with nothing masked still gets the note
    // when one message held a single masked item.
    masked.systemPrompt = masked.session.totalRedactedCount() >= 1
                              ? prompt + "\n\n" + kestrova::PIIRedactionSession::systemInstructionNote
                              : prompt;
    return masked;
}

} // namespace vantorel

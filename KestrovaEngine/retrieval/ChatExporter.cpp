/*
 * Builds the Markdown text of a chat as a list of lines, joined with newlines at the end. The
 * overload without a time passes the current one to the other, which does the work, so a fixed
 * `exportedAt` gives repeatable output. Messages keep the order of the given vector, and blank
 * ones without citations are skipped.
 */
#include "KestrovaEngine/retrieval/ChatExporter.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::ChatExporter {
namespace {

std::string iso8601(Date date) {
    // Whole seconds, rounded down, as the platform's default ISO 8601 form prints them.
    auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    // gmtime_r fills this local struct, where gmtime would share a static one between threads.
    // With a four-digit year the result is 20 characters, well inside the buffer; strftime returns
    // 0 when the text does not fit, which gives an empty string.
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(buffer, n);
}

std::string_view speaker(ChatMessage::Role role) {
    switch (role) {
    case ChatMessage::Role::user:
        return "You";
    case ChatMessage::Role::assistant:
        return "Assistant";
    case ChatMessage::Role::system:
        return "System";
    }
    return "System";
}

} // namespace

std::string markdownExport(const ChatSession& session, const std::vector<ChatMessage>& messages,
                           const std::vector<Document>& documents) {
    return markdownExport(session, messages, documents, Date::now());
}

std::string markdownExport(const ChatSession& session, const std::vector<ChatMessage>& messages,
                           const std::vector<Document>& documents, Date exportedAt) {
    std::string title = unicode::trim(session.title);
    if (title.empty()) {
        title = "Chat Export";
    }
    std::string attached;
    for (const Document& document : documents) {
        // The list follows the order of `documents`, not of the session's ids, and an id with no
        // matching document is left out silently.
        if (std::find(session.documentIds.begin(), session.documentIds.end(), document.id) ==
            session.documentIds.end()) {
            continue;
        }
        if (!attached.empty()) {
            attached += ", ";
        }
        attached += document.title;
    }
    if (attached.empty()) {
        attached = "None";
    }

    std::vector<std::string> lines = {"# " + title, "", "- **Exported:** " + iso8601(exportedAt),
                                      "- **Documents:** " + attached};
    for (const ChatMessage& message : messages) {
        std::string content = unicode::trim(message.content);
        // An answer with blank text but with citations still gets its heading and its sources.
        if (content.empty() && message.citations.empty()) {
            continue;
        }
        lines.emplace_back();
        lines.push_back("## " + std::string(speaker(message.role)));
        lines.emplace_back();
        if (!content.empty()) {
            lines.push_back(std::move(content));
        }
        if (message.role != ChatMessage::Role::assistant || message.citations.empty()) {
            continue;
        }
        // The blank line keeps Markdown from joining the sources label to the last paragraph of
        // the answer.
        lines.emplace_back();
        lines.emplace_back("**Sources:**");
        // Points into message.citations, which does not change during the loop. Whole citations
        // are compared, not just their numbers, so two different citations numbered 2 both appear
        // while an exact repeat is listed once.
        std::vector<const CitedAnchor*> listed;
        for (const CitedAnchor& citation : message.citations) {
            bool repeated = std::any_of(listed.begin(), listed.end(),
                                        [&](const CitedAnchor* c) { return *c == citation; });
            if (repeated) {
                continue;
            }
            listed.push_back(&citation);
            lines.push_back("- [" + std::to_string(citation.sourceIndex) + "] " +
                            citation.documentTitle + " (" + citation.anchor.badgeTitle() + ")");
        }
    }
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace kestrova::ChatExporter

/*
 * Compares the complete Markdown returned by ChatExporter::markdownExport with an expected string,
 * so headings, blank lines and ordering are all pinned. One test covers a session with nothing to
 * show, the other a conversation with every kind of entry the exporter treats differently here.
 * The export time is passed in, which keeps the output repeatable.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/retrieval/ChatExporter.h"

using namespace kestrova;

namespace {

// The fraction shows that seconds are cut, not rounded: 53.75 is printed as 53.
const Date exportTime{1741944413.75}; // 2025-03-14T09:26:53.75Z

// Every message carries the same reasoning text. It occurs in no expected output, so an export
// that included it would fail the comparison.
ChatMessage message(ChatMessage::Role role, std::string content,
                    std::vector<CitedAnchor> citations = {}) {
    return ChatMessage("m", "s", role, std::move(content), "hidden reasoning", std::move(citations),
                       Date{});
}

Document document(std::string id, std::string title) {
    return Document(std::move(id), std::move(title), "/p", "pdf", std::nullopt, 1, "h", 1, "", {},
                    {});
}

} // namespace

TEST(ChatExporter, EmptyChatHasTheFallbackTitleAndNoDocuments) {
    // The blank title leads to the fallback heading. The session's only id matches no given
    // document and "other" is not attached, so the list reads None.
    ChatSession session("s", "  ", {"missing"}, "m", true, "", {}, {});
    EXPECT_EQ(ChatExporter::markdownExport(session, {}, {document("other", "Other")}, exportTime),
              "# Chat Export\n"
              "\n"
              "- **Exported:** 2025-03-14T09:26:53Z\n"
              "- **Documents:** None\n");
}

TEST(ChatExporter, MessagesSourcesAndDocumentOrder) {
    // The ids are attached as d2, d1, yet the export lists d1's title first, so the session's
    // order is not used. "gone" and "x" drop out because each is known to one side only.
    ChatSession session("s", " Lease review\n", {"d2", "d1", "gone"}, "m", true, "", {}, {});
    CitedAnchor page(1, "d1", "Lease", SemanticAnchor::page(4), "snip");
    // Same place as the anchor above but with its own number, so both are listed. The anchor
    // passed twice under number 1 appears once.
    CitedAnchor renumbered(2, "d1", "Lease", SemanticAnchor::page(4), "snip");
    CitedAnchor sheet(3, "d2", "Rent roll", SemanticAnchor::sheetRow("Q1", "2-51"), "s");
    CitedAnchor heading(4, "d2", "Rent roll", SemanticAnchor::heading("Scope"), "s");
    // The user's citation produces no sources list. A blank assistant message is left out when it
    // has no citations, but keeps its heading and sources when it has one.
    std::vector<ChatMessage> messages = {
        message(ChatMessage::Role::system, "Be brief."),
        message(ChatMessage::Role::user, "  What is the rent?\n", {page}),
        message(ChatMessage::Role::assistant, " \n ", {}),
        message(ChatMessage::Role::assistant, "It is **$900**.\n\n- monthly",
                {page, page, renumbered, sheet, heading}),
        message(ChatMessage::Role::assistant, "\t", {sheet}),
    };
    std::vector<Document> documents = {document("d1", "Lease"), document("x", "Unattached"),
                                       document("d2", "Rent roll")};
    EXPECT_EQ(ChatExporter::markdownExport(session, messages, documents, exportTime),
              "# Lease review\n"
              "\n"
              "- **Exported:** 2025-03-14T09:26:53Z\n"
              "- **Documents:** Lease, Rent roll\n"
              "\n"
              "## System\n"
              "\n"
              "Be brief.\n"
              "\n"
              "## You\n"
              "\n"
              "What is the rent?\n"
              "\n"
              "## Assistant\n"
              "\n"
              "It is **$900**.\n"
              "\n"
              "- monthly\n"
              "\n"
              "**Sources:**\n"
              "- [1] Lease (p. 4)\n"
              "- [2] Lease (p. 4)\n"
              "- [3] Rent roll (Q1: 2-51)\n"
              "- [4] Rent roll (\u00A7 Scope)\n"
              "\n"
              "## Assistant\n"
              "\n"
              "\n"
              "**Sources:**\n"
              "- [3] Rent roll (Q1: 2-51)\n");
}

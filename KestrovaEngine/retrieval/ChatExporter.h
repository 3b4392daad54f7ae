// The Markdown export of a chat: a title, the export time, the attached documents, then every
// message under its speaker's heading, with the sources of each assistant answer.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <string>
#include <vector>

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Values.h"

namespace kestrova::ChatExporter {

// The export at the current time.
std::string markdownExport(const ChatSession& session, const std::vector<ChatMessage>& messages,
                           const std::vector<Document>& documents);
// The export stamped with `exportedAt` (UTC, to the second, as "2025-03-14T09:26:53Z").
std::string markdownExport(const ChatSession& session, const std::vector<ChatMessage>& messages,
                           const std::vector<Document>& documents, Date exportedAt);

} // namespace kestrova::ChatExporter

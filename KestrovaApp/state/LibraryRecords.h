// Everything the application shows of a library, read at start in one go: its Matters,
// documents, chat sessions and each session's messages. A read that fails throws (a damaged
// page, an unreadable file) instead of giving short lists: a library shown with its documents
// or chats missing would invite writes into the damaged file.
// Thread rules: stateless; call it on one thread with a store no other thread writes.
#pragma once

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Matter.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
class VectorStore;
}

namespace vantorel {

struct LibraryRecords {
    std::vector<kestrova::Matter> matters;
    std::vector<kestrova::Document> documents;
    std::vector<kestrova::ChatSession> sessions;
    std::map<std::string, std::vector<kestrova::ChatMessage>> messagesBySession;
};

// Throws the store's error when any of it cannot be read.
LibraryRecords readLibraryRecords(kestrova::VectorStore& store);

// The banner of a library that could not be read; `file` absent for a database handed in.
std::string unreadableLibraryWarning(const std::optional<std::filesystem::path>& file,
                                     const std::string& description);

} // namespace vantorel

// What the application shows of a library, read at start: its Matters, documents and chat
// sessions, and the messages of the chat the start selects (the other chats' messages follow
// on a worker, readTranscripts). A read that fails throws (a damaged page, an unreadable file)
// instead of giving short lists: a library shown with its documents or chats missing would
// invite writes into the damaged file.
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
    // The transcripts read so far.
    std::map<std::string, std::vector<kestrova::ChatMessage>> messagesBySession;
};

// The Matter a start shows: the stored one while it exists, else the first Matter ("general"
// without any); and its first chat, else the first chat of all (none without chats).
struct StartSelection {
    std::string activeMatterId;
    std::optional<std::string> sessionId;
};
StartSelection chooseStartSelection(const LibraryRecords& records,
                                    const std::optional<std::string>& storedMatterId);

// The Matters, documents, sessions and the transcript of the chat chooseStartSelection picks.
// Throws the store's error when any of it cannot be read.
LibraryRecords readLibraryRecords(kestrova::VectorStore& store,
                                  const std::optional<std::string>& storedMatterId);

// The transcripts of these sessions; throws the store's error.
std::map<std::string, std::vector<kestrova::ChatMessage>>
readTranscripts(kestrova::VectorStore& store, const std::vector<std::string>& sessionIds);

// The banner of a library that could not be read; `file` absent for a database handed in.
// `atStart`: found before anything was shown (the temporary storage is used instead); else
// found while the other chats were read (nothing more is written to it).
std::string unreadableLibraryWarning(const std::optional<std::filesystem::path>& file,
                                     const std::string& description, bool atStart);

} // namespace vantorel

/*
 * Reads a library's lists from the store and decides which Matter and chat are shown first.
 * readLibraryRecords loads the lists, asks chooseStartSelection for the chat and fetches only that
 * transcript; readTranscripts fetches those of the sessions it is given. Nothing here catches the
 * store's errors, so they reach the caller.
 */
#include "KestrovaApp/state/LibraryRecords.h"

#include "KestrovaEngine/storage/VectorStore.h"

#include <algorithm>

namespace vantorel {

StartSelection chooseStartSelection(const LibraryRecords& records,
                                    const std::optional<std::string>& storedMatterId) {
    StartSelection selection;
    selection.activeMatterId = records.matters.empty() ? std::string(kestrova::Matter::defaultId)
                                                       : records.matters.front().id;
    // An id whose Matter is gone is ignored, and the choice made above stands.
    if (storedMatterId &&
        std::any_of(records.matters.begin(), records.matters.end(),
                    [&](const kestrova::Matter& m) { return m.id == *storedMatterId; })) {
        selection.activeMatterId = *storedMatterId;
    }
    // The first match in list order wins, so the order of the sessions decides which chat opens.
    const auto inMatter =
        std::find_if(records.sessions.begin(), records.sessions.end(),
                     [&](const kestrova::ChatSession& s) { return s.matterId == selection.activeMatterId; });
    if (inMatter != records.sessions.end()) {
        selection.sessionId = inMatter->id;
    } else if (!records.sessions.empty()) {
        // The active Matter stays as chosen even though this chat belongs to another one: with B
        // active and a single chat in A, the result is B with A's chat.
        selection.sessionId = records.sessions.front().id;
    }
    return selection;
}

LibraryRecords readLibraryRecords(kestrova::VectorStore& store,
                                  const std::optional<std::string>& storedMatterId) {
    LibraryRecords records;
    records.matters = store.fetchMatters();
    records.documents = store.fetchAllDocuments();
    records.sessions = store.fetchChatSessions();
    // The selection reads the Matters and sessions, so both must be filled before this call.
    if (const auto first = chooseStartSelection(records, storedMatterId).sessionId) {
        records.messagesBySession[*first] = store.fetchChatMessages(*first);
    }
    return records;
}

std::map<std::string, std::vector<kestrova::ChatMessage>>
readTranscripts(kestrova::VectorStore& store, const std::vector<std::string>& sessionIds) {
    std::map<std::string, std::vector<kestrova::ChatMessage>> transcripts;
    for (const auto& id : sessionIds) {
        transcripts[id] = store.fetchChatMessages(id);
    }
    return transcripts;
}

std::string unreadableLibraryWarning(const std::optional<std::filesystem::path>& file,
                                     const std::string& description, bool atStart) {
    const std::string where = file ? "the library at " + file->string() : "the library";
    return "Could not read " + where + " (" + description + "). The file is left unchanged; " +
           (atStart ? "using temporary in-memory storage." : "nothing more is saved to it.");
}

} // namespace vantorel

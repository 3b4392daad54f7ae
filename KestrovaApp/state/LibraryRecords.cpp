#include "KestrovaApp/state/LibraryRecords.h"

#include "KestrovaEngine/storage/VectorStore.h"

namespace vantorel {

LibraryRecords readLibraryRecords(kestrova::VectorStore& store) {
    LibraryRecords records;
    records.matters = store.fetchMatters();
    records.documents = store.fetchAllDocuments();
    records.sessions = store.fetchChatSessions();
    for (const auto& session : records.sessions) {
        records.messagesBySession[session.id] = store.fetchChatMessages(session.id);
    }
    return records;
}

std::string unreadableLibraryWarning(const std::optional<std::filesystem::path>& file,
                                     const std::string& description) {
    const std::string where = file ? "the library at " + file->string() : "the library";
    return "Could not read " + where + " (" + description +
           "). The file is left unchanged; using temporary in-memory storage.";
}

} // namespace vantorel

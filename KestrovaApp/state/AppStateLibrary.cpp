// Matters, chat sessions and the document library: create, select, rename, delete, attach.
// Store writes go through the ordered writer; the lists change at once either way.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/RunToken.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/platform/Uuid.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>

namespace vantorel {

namespace {

// Goes through QString, so Unicode whitespace at both ends goes and inner spaces stay: "  Lease
// review " becomes "Lease review". Text of nothing but whitespace comes back empty, which
// createMatter and renameMatter test for.
std::string trimmed(const std::string& text) {
    return ss(qs(text).trimmed());
}

// The element type is whatever toRecord returns for one record, so the same template serves
// documents and chat sessions. The call to front() sits inside decltype and is never run, so an
// empty vector is fine and gives an empty list.
template <typename Records> auto recordList(const Records& records) {
    QList<decltype(toRecord(records.front()))> list;
    list.reserve(static_cast<qsizetype>(records.size()));
    for (const auto& record : records) {
        list.append(toRecord(record));
    }
    return list;
}

std::vector<std::string> idsOf(const std::vector<kestrova::Document>& documents) {
    std::vector<std::string> ids;
    ids.reserve(documents.size());
    for (const auto& d : documents) {
        ids.push_back(d.id);
    }
    return ids;
}

} // namespace

// --- queries ---

kestrova::Matter AppState::activeMatter() const {
    // An active id without a row in the list yields the default matter, so callers always get a
    // usable value and need no null check.
    const auto* found = m_matters->find(m_activeMatterId);
    return found ? *found : kestrova::Matter::defaultMatter();
}

// Returns copies in library order, so a caller may go on using the result while the list itself
// changes. An id that no document carries gives an empty vector.
std::vector<kestrova::Document> AppState::documents(const std::string& inMatter) const {
    std::vector<kestrova::Document> result;
    for (const auto& d : m_documents->items()) {
        if (d.matterId == inMatter) {
            result.push_back(d);
        }
    }
    return result;
}

// Keeps the order of m_chatSessions. createSession inserts at row 0, so a new chat comes first
// here, and selectMatter and deleteSession take front() as the chat to show. The copies also let
// deleteMatter walk the result while it tears those chats down.
std::vector<kestrova::ChatSession> AppState::sessions(const std::string& inMatter) const {
    std::vector<kestrova::ChatSession> result;
    for (const auto& s : m_chatSessions->items()) {
        if (s.matterId == inMatter) {
            result.push_back(s);
        }
    }
    return result;
}

// Hands out a copy instead of the pointer that find returns, so the value stays usable after the
// list is changed or the row is removed.
std::optional<kestrova::ChatSession> AppState::session(const std::string& sessionId) const {
    const auto* found = m_chatSessions->find(sessionId);
    return found ? std::optional<kestrova::ChatSession>(*found) : std::nullopt;
}

// The result follows library order, not the order of attachment, and holds each library row at
// most once. With a library of d1, d2, d3 and a chat listing d3, d1, d9, it returns d1, d3: an id
// without a document in the chat's matter is passed over. An unknown session gives an empty
// vector.
std::vector<kestrova::Document> AppState::documentsFor(const std::string& sessionId) const {
    const auto s = session(sessionId);
    if (!s) {
        return {};
    }
    // A chat may read thousands of documents: one set lookup per library row.
    const std::unordered_set<std::string> attached(s->documentIds.begin(), s->documentIds.end());
    std::vector<kestrova::Document> result;
    for (const auto& d : m_documents->items()) {
        if (d.matterId == s->matterId && attached.count(d.id) > 0) {
            result.push_back(d);
        }
    }
    return result;
}

bool AppState::isGenerating(const std::string& sessionId) const {
    return m_generatingSessionIds.count(sessionId) > 0;
}

QList<DocumentRecord> AppState::documentsInMatter(const QString& matterId) const {
    return recordList(documents(ss(matterId)));
}

QList<ChatSessionRecord> AppState::sessionsInMatter(const QString& matterId) const {
    return recordList(sessions(ss(matterId)));
}

ChatSessionRecord AppState::sessionRecord(const QString& sessionId) const {
    const auto s = session(ss(sessionId));
    // An unknown session gives a default-constructed record, not an error, so the caller has to
    // recognise that case itself.
    return s ? toRecord(*s) : ChatSessionRecord();
}

QList<DocumentRecord> AppState::documentsForSession(const QString& sessionId) const {
    return recordList(documentsFor(ss(sessionId)));
}

bool AppState::isSessionGenerating(const QString& sessionId) const {
    return isGenerating(ss(sessionId));
}

// --- Matters ---

MatterRecord AppState::createMatter(const QString& name, bool select) {
    return toRecord(createMatter(ss(name), select));
}

// A blank name becomes "New Matter" here, whereas renameMatter ignores a blank one. With select
// set, the new matter also gets its first chat, because selectMatter finds none in it and creates
// one.
kestrova::Matter AppState::createMatter(const std::string& name, bool select) {
    std::string cleaned = trimmed(name);
    if (cleaned.empty()) {
        cleaned = "New Matter";
    }
    const auto now = kestrova::Date::now();
    kestrova::Matter matter(kestrova::makeUuidString(), cleaned, now, now);
    m_storeWriter->saveMatter(matter);
    // Must come before selectMatter, which looks the id up in this list and would fall back to the
    // default matter if the row were not there yet.
    m_matters->append(matter);
    if (select) {
        selectMatter(matter.id);
    }
    return matter;
}

ChatSessionRecord AppState::selectMatter(const QString& id) {
    return toRecord(selectMatter(ss(id)));
}

// Makes the matter active and returns the chat that ends up selected, creating one if the matter
// has none. The viewer and the citation are brought in line with the matter on the way.
kestrova::ChatSession AppState::selectMatter(const std::string& id) {
    // An id without a row is swapped for the default matter's id, so a stale id from the caller
    // still leads to a valid selection.
    const std::string matterId =
        m_matters->find(id) ? id : std::string(kestrova::Matter::defaultId);
    setActiveMatterId(matterId);
    const auto docs = documents(matterId);
    // A viewed document that already belongs to this matter stays open with its citation.
    // Otherwise the matter's first document is shown, or none if it has no documents, and the
    // citation goes because it belonged to the earlier view.
    if (!m_activeViewerDocument || m_activeViewerDocument->matterId != matterId) {
        setActiveViewerDocument(docs.empty() ? std::nullopt
                                             : std::optional<kestrova::Document>(docs.front()));
        clearCitation();
    }
    const auto inMatter = sessions(matterId);
    if (!inMatter.empty()) {
        setSelectedSession(inMatter.front());
        return inMatter.front();
    }
    // The first chat starts with all of the matter's documents attached: three documents give
    // three ids. The replacement chat made in deleteSession starts with none.
    return createSession("New Chat", idsOf(docs), matterId, true);
}

void AppState::renameMatter(const QString& id, const QString& newName) {
    const std::string cleaned = trimmed(ss(newName));
    const auto row = m_matters->indexOf(ss(id));
    // A blank name or an unknown id leaves both the list and the store untouched.
    if (cleaned.empty() || !row) {
        return;
    }
    kestrova::Matter matter = m_matters->items()[static_cast<std::size_t>(*row)];
    matter.name = cleaned;
    matter.updatedAt = kestrova::Date::now();
    m_matters->replace(*row, matter);
    m_storeWriter->saveMatter(matter);
    // The active id has not changed, but activeMatter() now returns a different name, so those who
    // show it must be told.
    if (matter.id == m_activeMatterId) {
        Q_EMIT activeMatterChanged();
    }
}

// Ends everything that hangs on the matter's chats first (runs, held requests, retry offers,
// session state), then removes the rows, and only then picks a new selection. The default matter
// can't be deleted, since the other methods fall back to it.
void AppState::deleteMatter(const QString& qid) {
    const std::string id = ss(qid);
    if (id == kestrova::Matter::defaultId) {
        return;
    }
    for (const auto& s : sessions(id)) {
        const auto run = m_activeTasksBySession.find(s.id);
        if (run != m_activeTasksBySession.end()) {
            // The token is copied out because erasing the entry destroys the one inside it.
            // Erasing first also means that the run is no longer listed by the time cancel() is
            // called.
            auto token = run->second.token;
            m_activeTasksBySession.erase(run);
            token->cancel();
        }
        setGenerating(s.id, false);
        setPendingPreflight(s.id, std::nullopt);
        // Offers are withdrawn by message id, so the chat's messages are walked one by one, before
        // its state is dropped.
        for (const auto& message : messages(s.id)) {
            m_retryOffers->withdraw(message.id);
        }
        dropSessionState(s.id);
    }
    m_storeWriter->deleteMatter(id);
    m_documents->removeIf([&](const kestrova::Document& d) { return d.matterId == id; });
    m_chatSessions->removeIf([&](const kestrova::ChatSession& s) { return s.matterId == id; });
    if (const auto row = m_matters->indexOf(id)) {
        m_matters->removeAt(*row);
    }
    // Puts the default matter back at the top if it is absent, so the selectMatter call below
    // finds a row for it.
    if (!m_matters->find(std::string(kestrova::Matter::defaultId))) {
        m_matters->insert(0, kestrova::Matter::defaultMatter());
    }
    // Runs after the lists are cleaned, so selectMatter can't pick a chat or document of the
    // deleted matter. If another matter is active, the selection is left alone.
    if (m_activeMatterId == id) {
        selectMatter(std::string(kestrova::Matter::defaultId));
    }
}

// --- sessions ---

ChatSessionRecord AppState::createSession(const QString& title, const QStringList& documentIds,
                                          const QString& matterId, bool selectInMainState) {
    // An empty matterId means "not given" and becomes nullopt, which the other overload resolves
    // to the active matter.
    return toRecord(
        createSession(ss(title), toStdStrings(documentIds),
                      matterId.isEmpty() ? std::nullopt : std::optional<std::string>(ss(matterId)),
                      selectInMainState));
}

kestrova::ChatSession AppState::createSession(const std::string& title,
                                              const std::vector<std::string>& documentIds,
                                              const std::optional<std::string>& matterId,
                                              bool selectInMainState) {
    const std::string matter = matterId.value_or(m_activeMatterId);
    const auto inMatterIds = idsOf(documents(matter));
    const std::unordered_set<std::string> inMatter(inMatterIds.begin(), inMatterIds.end());
    std::vector<std::string> kept;
    // Only documents of the chat's own matter are attached, in the order given. Asked for d1 and
    // d7 where d7 lies in another matter, the chat gets d1 alone, without an error.
    for (const auto& id : documentIds) {
        if (inMatter.count(id) > 0) {
            kept.push_back(id);
        }
    }
    const auto now = kestrova::Date::now();
    // The model label and the strict local flag are recorded as they stand now; changing the
    // settings later does not go through this record.
    kestrova::ChatSession created(kestrova::makeUuidString(), title, kept, currentModelLabel(),
                                  m_isStrictLocalMode, matter, now, now);
    m_storeWriter->saveSession(created);
    // The session's state exists before its row appears in the list, so whoever reacts to the new
    // row can already ask for it.
    ensureSessionState(created.id);
    m_chatSessions->insert(0, created);
    if (selectInMainState) {
        setSelectedSession(created);
    }
    return created;
}

void AppState::selectSession(const QString& id) {
    if (const auto s = session(ss(id))) {
        setSelectedSession(*s);
    }
}

// Works for an unknown id too: the removals then find nothing, and the active matter stands in for
// the chat's own. Afterwards the matter has at least one chat.
void AppState::deleteSession(const QString& qid) {
    const std::string id = ss(qid);
    const auto known = session(id);
    // Read before the row goes, because the last two steps still need to know which matter lost a
    // chat.
    const std::string matterId = known ? known->matterId : m_activeMatterId;
    // The run is cancelled before the chat's offers, row and state are removed beneath it.
    stopGeneration(qid);
    setPendingPreflight(id, std::nullopt);
    for (const auto& message : messages(id)) {
        m_retryOffers->withdraw(message.id);
    }
    // The walk above withdraws by message id; this pass matches on the session named in the
    // request, so an offer whose message is not in the list goes as well.
    m_retryOffers->withdrawWhere(
        [&](const PendingPreflightRequest& request) { return request.sessionId == id; });
    m_storeWriter->deleteSession(id);
    if (const auto row = m_chatSessions->indexOf(id)) {
        m_chatSessions->removeAt(*row);
    }
    dropSessionState(id);
    // Only a deleted chat that was selected moves the selection: to the first one left in the same
    // matter, or to none, which the next step may then fill.
    if (m_selectedSession && m_selectedSession->id == id) {
        const auto remaining = sessions(matterId);
        setSelectedSession(remaining.empty()
                               ? std::nullopt
                               : std::optional<kestrova::ChatSession>(remaining.front()));
    }
    // Keeps the matter from being left without a chat. The replacement is selected only if its
    // matter is the active one, so deleting elsewhere does not pull the user away.
    if (sessions(matterId).empty()) {
        createSession("New Chat", {}, matterId, matterId == m_activeMatterId);
    }
}

void AppState::toggleDocument(const QString& documentId, const QString& inSession) {
    const auto s = session(ss(inSession));
    const auto* document = m_documents->find(ss(documentId));
    // A document can be attached only to a chat of its own matter; createSession and setDocuments
    // keep the same rule by filtering.
    if (!s || !document || document->matterId != s->matterId) {
        return;
    }
    kestrova::ChatSession updated = *s;
    auto& ids = updated.documentIds;
    if (std::find(ids.begin(), ids.end(), document->id) != ids.end()) {
        // Removes every copy of the id, so one toggle fully detaches a document that was listed
        // twice.
        ids.erase(std::remove(ids.begin(), ids.end(), document->id), ids.end());
    } else {
        ids.push_back(document->id);
    }
    updated.updatedAt = kestrova::Date::now();
    replaceSession(updated);
    m_storeWriter->saveSession(updated);
}

void AppState::setDocuments(const QStringList& documentIds, const QString& forSession) {
    const auto s = session(ss(forSession));
    if (!s) {
        return;
    }
    const auto ownIds = idsOf(documents(s->matterId));
    const std::unordered_set<std::string> own(ownIds.begin(), ownIds.end());
    kestrova::ChatSession updated = *s;
    // The given list replaces the old one instead of adding to it, so an empty list detaches
    // everything. Ids from outside the chat's matter are dropped.
    updated.documentIds.clear();
    for (const auto& id : toStdStrings(documentIds)) {
        if (own.count(id) > 0) {
            updated.documentIds.push_back(id);
        }
    }
    updated.updatedAt = kestrova::Date::now();
    replaceSession(updated);
    m_storeWriter->saveSession(updated);
}

// May be called when nothing is running: the lookup then finds no entry, and the generating mark
// is cleared all the same. deleteSession counts on this.
void AppState::stopGeneration(const QString& forSession) {
    const std::string id = ss(forSession);
    const auto run = m_activeTasksBySession.find(id);
    if (run != m_activeTasksBySession.end()) {
        auto token = run->second.token;
        m_activeTasksBySession.erase(run);
        token->cancel();
    }
    setGenerating(id, false);
}

// --- library ---

void AppState::deleteDocument(const QString& documentId) {
    const std::string id = ss(documentId);
    m_storeWriter->deleteDocument(id);
    m_documents->removeIf([&](const kestrova::Document& d) { return d.id == id; });
    if (m_activeViewerDocument && m_activeViewerDocument->id == id) {
        const auto& all = m_documents->items();
        setActiveViewerDocument(all.empty() ? std::nullopt
                                            : std::optional<kestrova::Document>(all.front()));
        clearCitation();
    }
    // Chats that don't list the document are skipped, so they are neither replaced nor saved
    // again. updatedAt stays as it was, unlike in toggleDocument.
    for (const auto& s : sessionList()) {
        if (std::find(s.documentIds.begin(), s.documentIds.end(), id) == s.documentIds.end()) {
            continue;
        }
        kestrova::ChatSession updated = s;
        updated.documentIds.erase(
            std::remove(updated.documentIds.begin(), updated.documentIds.end(), id),
            updated.documentIds.end());
        replaceSession(updated);
        m_storeWriter->saveSession(updated);
    }
    // m_selectedSession holds its own id list beside the one in the chat list, so it is checked
    // separately. It is set again only if the id was still in it.
    if (m_selectedSession) {
        auto ids = m_selectedSession->documentIds;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids != m_selectedSession->documentIds) {
            auto updated = *m_selectedSession;
            updated.documentIds = ids;
            setSelectedSession(updated);
        }
    }
    // A held or retryable request still carries the document's text: confirming it would send
    // a deleted document to the model.
    dropRequestsCarryingDocument(id);
    // Sent last, when the library, viewer, chats and held requests no longer refer to the
    // document.
    Q_EMIT documentDeleted(documentId);
}

void AppState::dropRequestsCarryingDocument(const std::string& documentId) {
    // The ids are gathered first and cleared in a second loop, so setPendingPreflight never runs
    // while m_sessionStates is being walked.
    std::vector<std::string> held;
    for (const auto& [sessionId, state] : m_sessionStates) {
        if (state->pendingPreflight() && state->pendingPreflight()->carriesDocument(documentId)) {
            held.push_back(sessionId);
        }
    }
    for (const auto& sessionId : held) {
        setPendingPreflight(sessionId, std::nullopt);
    }
    m_retryOffers->withdrawWhere([&](const PendingPreflightRequest& request) {
        return request.carriesDocument(documentId);
    });
}

// An unknown id changes nothing. A known one replaces the viewed document and clears the citation,
// which pointed into the earlier view.
void AppState::selectDocument(const QString& documentId) {
    if (const auto* document = m_documents->find(ss(documentId))) {
        setActiveViewerDocument(*document);
        clearCitation();
    }
}

} // namespace vantorel

/*
 * Supplies the shared list model with what differs between the four lists: a table of named
 * readers for each record type, and a converter for the whole record, which the base appends as
 * the last role. Each constructor passes its table up, and the base finds a reader by position, so
 * the order within a table fixes the role numbers. A view that asks for one field runs one small
 * reader on the stored engine record; no converted value is kept. The message list adds lookup by
 * id and an edit in place that reports the changed roles to views.
 */
#include "KestrovaApp/state/RecordLists.h"

#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/RecordValues.h"

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"

namespace vantorel {

namespace {

// The whole record as QML reads it.
template <typename Record> QVariant wholeRecord(const Record& record) {
    // The record's type picks the toRecord overload, so a list of another type needs its own
    // overload, with a result that QVariant can hold. The conversion runs again on each call,
    // nested lists included.
    return QVariant::fromValue(toRecord(record));
}

// The roles of each list, in the order of the record's fields (the names of RecordValues.h).
std::vector<RecordRole<kestrova::Matter>> matterRoles() {
    using M = kestrova::Matter;
    // Captureless lambdas convert to the plain function pointer in RecordRole. That pointer
    // returns QVariant, so each lambda has to name this return type instead of letting it be
    // deduced as QString or QDateTime.
    return {{"id", [](const M& m) -> QVariant { return qs(m.id); }},
            {"name", [](const M& m) -> QVariant { return qs(m.name); }},
            {"createdAt", [](const M& m) -> QVariant { return toDateTime(m.createdAt); }},
            {"updatedAt", [](const M& m) -> QVariant { return toDateTime(m.updatedAt); }}};
}

std::vector<RecordRole<kestrova::Document>> documentRoles() {
    using D = kestrova::Document;
    // QVariant has a constructor for qlonglong but none for long, so the casts in this table
    // settle the type whatever integer type the engine uses.
    return {{"id", [](const D& d) -> QVariant { return qs(d.id); }},
            {"title", [](const D& d) -> QVariant { return qs(d.title); }},
            {"filePath", [](const D& d) -> QVariant { return qs(d.filePath); }},
            {"fileType", [](const D& d) -> QVariant { return qs(d.fileType); }},
            {"symbolName",
             [](const D& d) -> QVariant {
                 // Computed from the file type at each read, so it follows a replaced record's
                 // fileType.
                 return qs(kestrova::DocumentImportSupport::sfSymbolName(d.fileType));
             }},
            {"fileSizeBytes",
             [](const D& d) -> QVariant { return static_cast<qlonglong>(d.fileSizeBytes); }},
            {"contentHash", [](const D& d) -> QVariant { return qs(d.contentHash); }},
            {"totalPagesOrSections",
             [](const D& d) -> QVariant { return static_cast<qlonglong>(d.totalPagesOrSections); }},
            {"matterId", [](const D& d) -> QVariant { return qs(d.matterId); }},
            {"createdAt", [](const D& d) -> QVariant { return toDateTime(d.createdAt); }},
            {"updatedAt", [](const D& d) -> QVariant { return toDateTime(d.updatedAt); }}};
}

std::vector<RecordRole<kestrova::ChatSession>> sessionRoles() {
    using S = kestrova::ChatSession;
    return {{"id", [](const S& s) -> QVariant { return qs(s.id); }},
            {"title", [](const S& s) -> QVariant { return qs(s.title); }},
            {"documentIds", [](const S& s) -> QVariant { return toStringList(s.documentIds); }},
            {"modelIdentifier", [](const S& s) -> QVariant { return qs(s.modelIdentifier); }},
            {"isLocalModeOnly", [](const S& s) -> QVariant { return s.isLocalModeOnly; }},
            {"matterId", [](const S& s) -> QVariant { return qs(s.matterId); }},
            {"createdAt", [](const S& s) -> QVariant { return toDateTime(s.createdAt); }},
            {"updatedAt", [](const S& s) -> QVariant { return toDateTime(s.updatedAt); }}};
}

// In the order of MessageListModel::Roles.
std::vector<RecordRole<kestrova::ChatMessage>> messageRoles() {
    using C = kestrova::ChatMessage;
    // A position here must equal the enum's offset: id is entry 0 and so Qt::UserRole, content is
    // entry 3 and so contentRole. update() announces changes by the enum, so a reader out of place
    // would make views refresh the wrong field.
    return {{"id", [](const C& m) -> QVariant { return qs(m.id); }},
            {"sessionId", [](const C& m) -> QVariant { return qs(m.sessionId); }},
            {"role",
             [](const C& m) -> QVariant { return static_cast<int>(MessageRole::toQml(m.role)); }},
            {"content", [](const C& m) -> QVariant { return qs(m.content); }},
            {"thinkingContent",
             [](const C& m) -> QVariant {
                 // No thinking reads as an empty string; hasThinking tells that apart from
                 // thinking that is present but empty.
                 return m.thinkingContent ? qs(*m.thinkingContent) : QString();
             }},
            {"hasThinking", [](const C& m) -> QVariant { return m.thinkingContent.has_value(); }},
            {"citations",
             [](const C& m) -> QVariant { return QVariant::fromValue(toRecords(m.citations)); }},
            {"createdAt", [](const C& m) -> QVariant { return toDateTime(m.createdAt); }}};
}

} // namespace

MatterListModel::MatterListModel(QObject* parent)
    : RecordListModel(matterRoles(), &wholeRecord<kestrova::Matter>, parent) {
}

DocumentListModel::DocumentListModel(QObject* parent)
    : RecordListModel(documentRoles(), &wholeRecord<kestrova::Document>, parent) {
}

ChatSessionListModel::ChatSessionListModel(QObject* parent)
    : RecordListModel(sessionRoles(), &wholeRecord<kestrova::ChatSession>, parent) {
}

// The eight readers take Qt::UserRole to Qt::UserRole + 7, so the whole-record reader appended by
// the base lands on + 8, which is recordRole.
MessageListModel::MessageListModel(QObject* parent)
    : RecordListModel(messageRoles(), &wholeRecord<kestrova::ChatMessage>, parent) {
}

int MessageListModel::rowOf(const QString& messageId) const {
    // QML has no std::optional, so a missing id becomes -1, which is never a valid row.
    return indexOf(ss(messageId)).value_or(-1);
}

bool MessageListModel::update(const std::string& messageId,
                              const std::function<void(kestrova::ChatMessage&)>& change) {
    // This row number is used again by replace() at the end, so `change` must not insert or remove
    // rows of this list.
    const auto row = indexOf(messageId);
    if (!row) {
        return false;
    }
    // items() is read-only, so the edit runs on a copy; the second copy keeps the old values, from
    // which the changed roles are worked out.
    kestrova::ChatMessage message = items()[static_cast<std::size_t>(*row)];
    const kestrova::ChatMessage before = message;
    change(message);
    QList<int> roles;
    if (message.content != before.content) {
        roles << contentRole;
    }
    // Optionals also differ when just one of them holds a value, so going from no thinking to an
    // empty text counts as a change. Both roles read this one field, so both are announced.
    if (message.thinkingContent != before.thinkingContent) {
        roles << thinkingContentRole << hasThinkingRole;
    }
    if (message.citations != before.citations) {
        roles << citationsRole;
    }
    if (message.role != before.role || message.createdAt != before.createdAt) {
        roles.clear(); // a reset message changes everything
    } else if (roles.isEmpty()) {
        // No compared field differs, so the copy is dropped and views get no signal; the result is
        // still true because the message was found.
        return true;
    }
    // An empty list here comes from the clear above and means every role to replace(); adding
    // recordRole would narrow it to that one. Otherwise the whole record has changed along with
    // its field: a new piece of content announces contentRole and recordRole.
    if (!roles.isEmpty()) {
        roles << recordRole;
    }
    replace(*row, std::move(message), roles);
    return true;
}

} // namespace vantorel

#include "KestrovaApp/state/RecordLists.h"

#include "KestrovaApp/state/RecordMaps.h"

namespace vantorel {

namespace {

// Each list announces its count whenever rows come or go.
template <typename Model> void announceCount(Model* model) {
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, &Model::countChanged);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, &Model::countChanged);
}

template <typename Model> QVariantMap recordAt(const Model& model, int row) {
    if (row < 0 || row >= model.rowCount()) {
        return {};
    }
    return toVariant(model.items()[static_cast<std::size_t>(row)]);
}

// The role names of a list: the record's map keys in a fixed order, then "record".
std::vector<QByteArray> roleNamesOf(const QVariantMap& sample, const std::vector<QByteArray>& order) {
    std::vector<QByteArray> names;
    for (const auto& name : order) {
        if (sample.contains(QString::fromUtf8(name))) {
            names.push_back(name);
        }
    }
    names.push_back("record");
    return names;
}

template <typename Record>
QVariant mapRole(const Record& record, int roleIndex, const std::vector<QByteArray>& names) {
    // The sidebar's filters read these two of every row of the library; the whole record's map
    // is not needed for them.
    const QByteArray& name = names[static_cast<std::size_t>(roleIndex)];
    if (name == "id") {
        return qs(record.id);
    }
    if constexpr (requires { record.matterId; }) {
        if (name == "matterId") {
            return qs(record.matterId);
        }
    }
    const QVariantMap map = toVariant(record);
    if (roleIndex == static_cast<int>(names.size()) - 1) {
        return map;
    }
    return map.value(QString::fromUtf8(names[static_cast<std::size_t>(roleIndex)]));
}

// Built on first use: the record maps read tables of the engine that static initialisation
// cannot rely on.
const std::vector<QByteArray>& matterRoles() {
    static const auto names =
        roleNamesOf(toVariant(kestrova::Matter()), {"id", "name", "createdAt", "updatedAt"});
    return names;
}
const std::vector<QByteArray>& documentRoles() {
    static const auto names = roleNamesOf(
        toVariant(kestrova::Document()),
        {"id", "title", "filePath", "fileType", "symbolName", "fileSizeBytes", "contentHash",
         "totalPagesOrSections", "matterId", "createdAt", "updatedAt"});
    return names;
}
const std::vector<QByteArray>& sessionRoles() {
    static const auto names = roleNamesOf(
        toVariant(kestrova::ChatSession()),
        {"id", "title", "documentIds", "modelIdentifier", "isLocalModeOnly", "matterId",
         "createdAt", "updatedAt"});
    return names;
}

} // namespace

MatterListModel::MatterListModel(QObject* parent) : RecordListModel(matterRoles(), parent) {
    announceCount(this);
}
QVariantMap MatterListModel::get(int row) const {
    return recordAt(*this, row);
}
QVariant MatterListModel::roleValue(const kestrova::Matter& record, int roleIndex) const {
    return mapRole(record, roleIndex, matterRoles());
}

DocumentListModel::DocumentListModel(QObject* parent) : RecordListModel(documentRoles(), parent) {
    announceCount(this);
}
QVariantMap DocumentListModel::get(int row) const {
    return recordAt(*this, row);
}
QVariant DocumentListModel::roleValue(const kestrova::Document& record, int roleIndex) const {
    return mapRole(record, roleIndex, documentRoles());
}

ChatSessionListModel::ChatSessionListModel(QObject* parent) : RecordListModel(sessionRoles(), parent) {
    announceCount(this);
}
QVariantMap ChatSessionListModel::get(int row) const {
    return recordAt(*this, row);
}
QVariant ChatSessionListModel::roleValue(const kestrova::ChatSession& record, int roleIndex) const {
    return mapRole(record, roleIndex, sessionRoles());
}

MessageListModel::MessageListModel(QObject* parent)
    : RecordListModel({"id", "sessionId", "role", "content", "thinkingContent", "hasThinking",
                       "citations", "createdAt", "record"},
                      parent) {
    announceCount(this);
}

QVariantMap MessageListModel::get(int row) const {
    return recordAt(*this, row);
}

int MessageListModel::rowOf(const QString& messageId) const {
    return indexOf(ss(messageId)).value_or(-1);
}

bool MessageListModel::update(const std::string& messageId,
                              const std::function<void(kestrova::ChatMessage&)>& change) {
    const auto row = indexOf(messageId);
    if (!row) {
        return false;
    }
    kestrova::ChatMessage message = items()[static_cast<std::size_t>(*row)];
    const kestrova::ChatMessage before = message;
    change(message);
    QList<int> roles;
    if (message.content != before.content) {
        roles << contentRole;
    }
    if (message.thinkingContent != before.thinkingContent) {
        roles << thinkingContentRole << hasThinkingRole;
    }
    if (message.citations != before.citations) {
        roles << citationsRole;
    }
    if (message.role != before.role || message.createdAt != before.createdAt) {
        roles.clear(); // a reset message changes everything
    } else if (roles.isEmpty()) {
        return true;
    }
    if (!roles.isEmpty()) {
        roles << recordRole;
    }
    replace(*row, std::move(message), roles);
    return true;
}

QVariant MessageListModel::roleValue(const kestrova::ChatMessage& record, int roleIndex) const {
    switch (roleIndex + Qt::UserRole) {
    case idRole:
        return qs(record.id);
    case sessionIdRole:
        return qs(record.sessionId);
    case roleRole:
        return qs(std::string(kestrova::ChatMessage::rawValue(record.role)));
    case contentRole:
        return qs(record.content);
    case thinkingContentRole:
        return record.thinkingContent ? qs(*record.thinkingContent) : QString();
    case hasThinkingRole:
        return record.thinkingContent.has_value();
    case citationsRole:
        return toVariantList(record.citations);
    case createdAtRole:
        return toDateTime(record.createdAt);
    case recordRole:
        return toVariant(record);
    default:
        return {};
    }
}

} // namespace vantorel

// The published lists: Matters, the document library, chat sessions and one session's
// transcript. Each role is a field of the record (see RecordMaps.h for the names); `record`
// is the whole record as a map. `count` and get(row) serve QML, which cannot call rowCount.
#pragma once

#include "KestrovaApp/state/RecordListModel.h"

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Matter.h"

#include <QVariantMap>

namespace vantorel {

class MatterListModel final : public RecordListModel<kestrova::Matter> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit MatterListModel(QObject* parent = nullptr);
    int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int row) const;
Q_SIGNALS:
    void countChanged();

protected:
    QVariant roleValue(const kestrova::Matter& record, int roleIndex) const override;
};

class DocumentListModel final : public RecordListModel<kestrova::Document> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit DocumentListModel(QObject* parent = nullptr);
    int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int row) const;
Q_SIGNALS:
    void countChanged();

protected:
    QVariant roleValue(const kestrova::Document& record, int roleIndex) const override;
};

class ChatSessionListModel final : public RecordListModel<kestrova::ChatSession> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit ChatSessionListModel(QObject* parent = nullptr);
    int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int row) const;
Q_SIGNALS:
    void countChanged();

protected:
    QVariant roleValue(const kestrova::ChatSession& record, int roleIndex) const override;
};

// One session's messages, oldest first. A streamed answer is one row inserted once, then
// changed in place (content and thinking roles only) for every piece.
class MessageListModel final : public RecordListModel<kestrova::ChatMessage> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles { idRole = Qt::UserRole, sessionIdRole, roleRole, contentRole, thinkingContentRole,
                 hasThinkingRole, citationsRole, createdAtRole, recordRole };
    explicit MessageListModel(QObject* parent = nullptr);
    int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int row) const;
    // The row of the message, -1 when it is not in the list (the transcript scrolls to it).
    Q_INVOKABLE int rowOf(const QString& messageId) const;
    // Applies `change` to the message in place; false when it is not in the list.
    bool update(const std::string& messageId, const std::function<void(kestrova::ChatMessage&)>& change);
Q_SIGNALS:
    void countChanged();

protected:
    QVariant roleValue(const kestrova::ChatMessage& record, int roleIndex) const override;
};

} // namespace vantorel

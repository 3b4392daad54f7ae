// The published lists: Matters, the document library, chat sessions and one session's
// transcript. Each role is a field of the record under its name (RecordValues.h); `record` and
// get(row) are the whole record.
#pragma once

#include "KestrovaApp/state/RecordListModel.h"

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Matter.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>

namespace vantorel {

// Each list shows moc (and through it the QML tooling) RecordListBase as its base: moc cannot
// name the template, and without a known base qmllint would see neither `count`, get() nor the
// item model. The meta-object is the same either way: the template adds none of its own. Not
// final: the QML registration of a default-constructible type derives from it.
#ifdef Q_MOC_RUN
class MatterListModel : public vantorel::RecordListBase {
#else
class MatterListModel : public RecordListModel<kestrova::Matter> {
#endif
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the list")
public:
    explicit MatterListModel(QObject* parent = nullptr);
};

#ifdef Q_MOC_RUN
class DocumentListModel : public vantorel::RecordListBase {
#else
class DocumentListModel : public RecordListModel<kestrova::Document> {
#endif
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the list")
public:
    explicit DocumentListModel(QObject* parent = nullptr);
};

#ifdef Q_MOC_RUN
class ChatSessionListModel : public vantorel::RecordListBase {
#else
class ChatSessionListModel : public RecordListModel<kestrova::ChatSession> {
#endif
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the list")
public:
    explicit ChatSessionListModel(QObject* parent = nullptr);
};

// One session's messages, oldest first. A streamed answer is one row inserted once, then
// changed in place (content and thinking roles only) for every piece.
#ifdef Q_MOC_RUN
class MessageListModel : public vantorel::RecordListBase {
#else
class MessageListModel : public RecordListModel<kestrova::ChatMessage> {
#endif
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each session's state owns its transcript")
public:
    enum Roles { idRole = Qt::UserRole, sessionIdRole, roleRole, contentRole, thinkingContentRole,
                 hasThinkingRole, citationsRole, createdAtRole, recordRole };
    explicit MessageListModel(QObject* parent = nullptr);
    // The row of the message, -1 when it is not in the list (the transcript scrolls to it).
    Q_INVOKABLE int rowOf(const QString& messageId) const;
    // Applies `change` to the message in place; false when it is not in the list.
    bool update(const std::string& messageId,
                const std::function<void(kestrova::ChatMessage&)>& change);
};

} // namespace vantorel

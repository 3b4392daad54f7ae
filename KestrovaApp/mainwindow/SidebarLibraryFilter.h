// The "Matter Files" rows of the sidebar: the Matter's documents, each with the role
// "isInChat" (attached to the window's chat). The chat's ids are kept as a set, so a row's
// mark is one lookup however many documents the chat reads, and a change of the chat's ids
// notifies only that role.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/mainwindow/SidebarMatterFilter.h"

#include <QSet>
#include <QStringList>

namespace vantorel {

// The base is named with its namespace: the QML tooling does not resolve it otherwise.
class SidebarLibraryFilter : public vantorel::SidebarMatterFilter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList chatDocumentIds READ chatDocumentIds WRITE setChatDocumentIds NOTIFY
                   chatDocumentIdsChanged)

public:
    explicit SidebarLibraryFilter(QObject* parent = nullptr);

    QStringList chatDocumentIds() const { return m_chatDocumentIds; }
    void setChatDocumentIds(const QStringList& ids);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void chatDocumentIdsChanged();

private:
    QString documentIdAt(int row) const;

    QStringList m_chatDocumentIds;
    QSet<QString> m_inChat;
    int m_idRole = -1;
    int m_isInChatRole = Qt::UserRole;
};

} // namespace vantorel

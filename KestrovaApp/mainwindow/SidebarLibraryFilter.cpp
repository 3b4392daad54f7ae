#include "KestrovaApp/mainwindow/SidebarLibraryFilter.h"

namespace vantorel {

SidebarLibraryFilter::SidebarLibraryFilter(QObject* parent) : SidebarMatterFilter(parent) {
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        const auto names = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
        m_idRole = names.key("id", -1);
        // After the source's own roles, so none of them is shadowed.
        m_isInChatRole = Qt::UserRole;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            m_isInChatRole = std::max(m_isInChatRole, it.key() + 1);
        }
    });
}

QString SidebarLibraryFilter::documentIdAt(int row) const {
    return m_idRole < 0 ? QString() : index(row, 0).data(m_idRole).toString();
}

QHash<int, QByteArray> SidebarLibraryFilter::roleNames() const {
    auto names = SidebarMatterFilter::roleNames();
    names.insert(m_isInChatRole, "isInChat");
    return names;
}

QVariant SidebarLibraryFilter::data(const QModelIndex& index, int role) const {
    if (role == m_isInChatRole) {
        return m_inChat.contains(documentIdAt(index.row()));
    }
    return SidebarMatterFilter::data(index, role);
}

void SidebarLibraryFilter::setChatDocumentIds(const QStringList& ids) {
    if (ids == m_chatDocumentIds) {
        return;
    }
    const QSet<QString> before = m_inChat;
    m_chatDocumentIds = ids;
    m_inChat = QSet<QString>(ids.cbegin(), ids.cend());
    // Only the rows whose mark changed, each run of them in one notice.
    const QList<int> roles{m_isInChatRole};
    int first = -1;
    const int rows = rowCount();
    for (int row = 0; row <= rows; ++row) {
        bool changed = false;
        if (row < rows) {
            const QString id = documentIdAt(row);
            changed = before.contains(id) != m_inChat.contains(id);
        }
        if (changed && first < 0) {
            first = row;
        } else if (!changed && first >= 0) {
            emit dataChanged(index(first, 0), index(row - 1, 0), roles);
            first = -1;
        }
    }
    emit chatDocumentIdsChanged();
}

} // namespace vantorel

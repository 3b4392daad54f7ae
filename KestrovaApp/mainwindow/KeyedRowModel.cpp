#include "KestrovaApp/mainwindow/KeyedRowModel.h"

#include <QMetaProperty>
#include <QSet>

namespace vantorel {

namespace {

constexpr int kRowRole = Qt::UserRole + 1;

QString idOf(const QVariant& row) {
    const QMetaObject* meta = row.metaType().metaObject();
    return meta->property(meta->indexOfProperty("id")).readOnGadget(row.constData()).toString();
}

} // namespace

KeyedRowModel::KeyedRowModel(QByteArray roleName, QObject* parent)
    : QAbstractListModel(parent), m_roleName(std::move(roleName)) {
}

void KeyedRowModel::setRowValues(std::vector<QVariant> next) {
    const int countBefore = count();
    QSet<QString> nextIds;
    for (const QVariant& row : next) {
        nextIds.insert(idOf(row));
    }

    // Rows that went, from the back so the indexes ahead stay right.
    for (int index = count() - 1; index >= 0; --index) {
        if (!nextIds.contains(idOf(m_rows[static_cast<std::size_t>(index)]))) {
            beginRemoveRows({}, index, index);
            m_rows.erase(m_rows.begin() + index);
            endRemoveRows();
        }
    }
    // The rows that stayed must keep their order; a reordering is rare and starts over.
    std::size_t kept = 0;
    for (const QVariant& row : next) {
        if (kept < m_rows.size() && idOf(m_rows[kept]) == idOf(row)) {
            ++kept;
        }
    }
    if (kept != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    } else {
        for (std::size_t index = 0; index < next.size(); ++index) {
            const int at = static_cast<int>(index);
            if (index < m_rows.size() && idOf(m_rows[index]) == idOf(next[index])) {
                if (m_rows[index] != next[index]) {
                    m_rows[index] = next[index];
                    emit dataChanged(this->index(at), this->index(at), {kRowRole});
                }
                continue;
            }
            beginInsertRows({}, at, at);
            m_rows.insert(m_rows.begin() + at, next[index]);
            endInsertRows();
        }
    }
    if (count() != countBefore) {
        emit countChanged();
    }
}

int KeyedRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant KeyedRowModel::data(const QModelIndex& index, int role) const {
    if (role != kRowRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return m_rows[static_cast<std::size_t>(index.row())];
}

QHash<int, QByteArray> KeyedRowModel::roleNames() const {
    return {{kRowRole, m_roleName}};
}

} // namespace vantorel

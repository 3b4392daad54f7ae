#include "KestrovaApp/mainwindow/SidebarMatterFilter.h"

namespace vantorel {

SidebarMatterFilter::SidebarMatterFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    const auto countSignal = [this] { emit countChanged(); };
    connect(this, &QAbstractItemModel::rowsInserted, this, countSignal);
    connect(this, &QAbstractItemModel::rowsRemoved, this, countSignal);
    connect(this, &QAbstractItemModel::modelReset, this, countSignal);
    connect(this, &QAbstractItemModel::layoutChanged, this, countSignal);
}

void SidebarMatterFilter::setSource(QAbstractItemModel* source) {
    if (source == sourceModel()) {
        return;
    }
    setSourceModel(source);
    m_matterIdRole = source ? source->roleNames().key("matterId", -1) : -1;
    // A record moved to another Matter changes rows, not only values.
    setDynamicSortFilter(true);
    invalidateFilter();
    emit sourceChanged();
    emit countChanged();
}

void SidebarMatterFilter::setMatterId(const QString& matterId) {
    if (matterId == m_matterId) {
        return;
    }
    m_matterId = matterId;
    invalidateFilter();
    emit matterIdChanged();
    emit countChanged();
}

bool SidebarMatterFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_matterIdRole < 0) {
        return false;
    }
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(m_matterIdRole).toString() == m_matterId;
}

} // namespace vantorel

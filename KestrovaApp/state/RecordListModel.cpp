#include "KestrovaApp/state/RecordListModel.h"

namespace vantorel {

RecordListBase::RecordListBase(QObject* parent) : QAbstractListModel(parent) {
    // The count changes whenever rows come or go.
    connect(this, &QAbstractItemModel::rowsInserted, this, &RecordListBase::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RecordListBase::countChanged);
}

QVariant RecordListBase::get(int row) const {
    return recordAt(row);
}

} // namespace vantorel

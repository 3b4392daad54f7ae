// A list of rows for a QML Repeater, each row a map with a unique "id", changed by rows: a
// new list keeps the delegates of rows that stayed (updating those whose values changed),
// inserts and removes only the others. A plain list given to a Repeater makes it destroy and
// make again every delegate on each change, which an import of many files does per file.
// The delegate reads its map as the one role, named by the maker (a delegate's required
// property of that name takes it).
// Thread rules: main thread only.
#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantorel {

class KeyedRowModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the object that fills it")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit KeyedRowModel(QByteArray roleName, QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    // Each element a map with a text "id", unique in the list.
    void setRows(const QVariantList& rows);
    QVariantMap row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QByteArray m_roleName;
    std::vector<QVariantMap> m_rows;
};

} // namespace vantorel

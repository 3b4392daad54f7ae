// A list of rows for a QML Repeater, each row a typed value (a gadget) with a unique text
// field "id", changed by rows: a new list keeps the delegates of rows that stayed (updating
// those whose values changed), inserts and removes only the others. A plain list given to a
// Repeater makes it destroy and make again every delegate on each change, which an import of
// many files does per file. The delegate reads its row as the one role, named by the maker (a
// delegate's required property of that name takes it).
// Thread rules: main thread only.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <type_traits>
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
    // Each row's "id" unique in the list.
    template <typename Record> void setRows(const QList<Record>& rows) {
        static_assert(std::is_same_v<decltype(Record::staticMetaObject), const QMetaObject>,
                      "a row is a gadget: its id is read through its meta-object");
        std::vector<QVariant> values;
        values.reserve(static_cast<std::size_t>(rows.size()));
        for (const Record& row : rows) {
            values.push_back(QVariant::fromValue(row));
        }
        setRowValues(std::move(values));
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void setRowValues(std::vector<QVariant> next);

    QByteArray m_roleName;
    std::vector<QVariant> m_rows;
};

} // namespace vantorel

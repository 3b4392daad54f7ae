// A list model over a vector of engine records: every change goes by rows (insert, remove,
// dataChanged), never by a reset, so views keep their scroll position and selection. A list
// names its roles with a reader each, which takes one field from the record (no per-read
// conversion of the whole record); the role "record" is the whole record as QML reads it.
// Thread rules: main thread only.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

// What QML reads of every record list: `count` (QML cannot call rowCount) and get(row).
class RecordListBase : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    int count() const { return rowCount(); }
    // The whole record at `row`; undefined outside the list.
    Q_INVOKABLE QVariant get(int row) const;
Q_SIGNALS:
    void countChanged();

protected:
    explicit RecordListBase(QObject* parent);
    virtual QVariant recordAt(int row) const = 0;
};

// One role of a record list: its name and how its value is read from a record.
template <typename Record> struct RecordRole {
    QByteArray name;
    QVariant (*read)(const Record&);
};

template <typename Record> class RecordListModel : public RecordListBase {
public:
    using Role = RecordRole<Record>;

    const std::vector<Record>& items() const { return m_items; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() ||
            role < Qt::UserRole || role >= Qt::UserRole + static_cast<int>(m_roles.size())) {
            return {};
        }
        return m_roles[static_cast<std::size_t>(role - Qt::UserRole)].read(
            m_items[static_cast<std::size_t>(index.row())]);
    }
    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < m_roles.size(); ++i) {
            names.insert(Qt::UserRole + static_cast<int>(i), m_roles[i].name);
        }
        return names;
    }

    std::optional<int> indexOf(const std::string& id) const {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }
    const Record* find(const std::string& id) const {
        const auto row = indexOf(id);
        return row ? &m_items[static_cast<std::size_t>(*row)] : nullptr;
    }
    void insert(int row, Record record) {
        beginInsertRows({}, row, row);
        m_items.insert(m_items.begin() + row, std::move(record));
        endInsertRows();
    }
    void append(Record record) { insert(rowCount(), std::move(record)); }
    // Inserts many records before `row` in one row insertion.
    void insertAll(int row, std::vector<Record> records) {
        if (records.empty()) {
            return;
        }
        beginInsertRows({}, row, row + static_cast<int>(records.size()) - 1);
        m_items.insert(m_items.begin() + row, std::make_move_iterator(records.begin()),
                       std::make_move_iterator(records.end()));
        endInsertRows();
    }
    // Appends many records in one row insertion (a whole transcript at once).
    void appendAll(std::vector<Record> records) { insertAll(rowCount(), std::move(records)); }
    void removeAt(int row) {
        beginRemoveRows({}, row, row);
        m_items.erase(m_items.begin() + row);
        endRemoveRows();
    }
    // Removes every record the predicate selects, one contiguous run of rows at a time.
    void removeIf(const std::function<bool(const Record&)>& selects) {
        for (int row = rowCount() - 1; row >= 0;) {
            if (!selects(m_items[static_cast<std::size_t>(row)])) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && selects(m_items[static_cast<std::size_t>(first - 1)])) {
                --first;
            }
            beginRemoveRows({}, first, row);
            m_items.erase(m_items.begin() + first, m_items.begin() + row + 1);
            endRemoveRows();
            row = first - 1;
        }
    }
    // Replaces the record in place; `roles` limits the change notice (empty: every role).
    void replace(int row, Record record, const QList<int>& roles = {}) {
        m_items[static_cast<std::size_t>(row)] = std::move(record);
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at, roles);
    }
    int roleFor(const QByteArray& name) const {
        for (std::size_t i = 0; i < m_roles.size(); ++i) {
            if (m_roles[i].name == name) {
                return Qt::UserRole + static_cast<int>(i);
            }
        }
        return -1;
    }

protected:
    // The roles in order (the first is Qt::UserRole), then "record" read by `whole`.
    RecordListModel(std::vector<Role> roles, QVariant (*whole)(const Record&), QObject* parent)
        : RecordListBase(parent), m_roles(std::move(roles)) {
        m_roles.push_back({"record", whole});
    }
    QVariant recordAt(int row) const override {
        if (row < 0 || row >= rowCount()) {
            return {};
        }
        return m_roles.back().read(m_items[static_cast<std::size_t>(row)]);
    }

private:
    std::vector<Role> m_roles;
    std::vector<Record> m_items;
};

} // namespace vantorel

// A list model over a vector of engine records: every change goes by rows (insert, remove,
// dataChanged), never by a reset, so views keep their scroll position and selection. The
// concrete lists name their roles and say how each is read from a record.
// Thread rules: main thread only.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

template <typename Record> class RecordListModel : public QAbstractListModel {
public:
    const std::vector<Record>& items() const { return m_items; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() ||
            role < Qt::UserRole || role >= Qt::UserRole + static_cast<int>(m_roleNames.size())) {
            return {};
        }
        return roleValue(m_items[static_cast<std::size_t>(index.row())], role - Qt::UserRole);
    }
    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < m_roleNames.size(); ++i) {
            names.insert(Qt::UserRole + static_cast<int>(i), m_roleNames[i]);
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
        for (std::size_t i = 0; i < m_roleNames.size(); ++i) {
            if (m_roleNames[i] == name) {
                return Qt::UserRole + static_cast<int>(i);
            }
        }
        return -1;
    }

protected:
    explicit RecordListModel(std::vector<QByteArray> roleNames, QObject* parent)
        : QAbstractListModel(parent), m_roleNames(std::move(roleNames)) {}
    // The value of the role at `roleIndex` of the list given to the constructor.
    virtual QVariant roleValue(const Record& record, int roleIndex) const = 0;

private:
    std::vector<QByteArray> m_roleNames;
    std::vector<Record> m_items;
};

} // namespace vantorel

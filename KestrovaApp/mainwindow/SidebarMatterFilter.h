// The rows of one Matter out of a library list (chat sessions or documents): the sidebar's
// "Chats" and "Matter Files" sections. Rows keep the source's order and roles; `count` is the
// number shown in the section header.
// Thread rules: main thread only.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class SidebarMatterFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ sourceModel WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString matterId READ matterId WRITE setMatterId NOTIFY matterIdChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit SidebarMatterFilter(QObject* parent = nullptr);

    void setSource(QAbstractItemModel* source);
    QString matterId() const { return m_matterId; }
    void setMatterId(const QString& matterId);
    int count() const { return rowCount(); }

signals:
    void sourceChanged();
    void matterIdChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_matterId;
    int m_matterIdRole = -1;
};

} // namespace vantorel

// One section of a document as its card in the sections view shows it.
#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class DocumentSectionRecord {
    Q_GADGET
    QML_VALUE_TYPE(documentSectionRecord)
    Q_PROPERTY(QString id MEMBER id)
    // Counted from 0 (an int: the QML tooling of Qt 6.4 knows no qlonglong).
    Q_PROPERTY(int chunkIndex MEMBER chunkIndex)
    Q_PROPERTY(QString textContent MEMBER textContent)
    Q_PROPERTY(QString badgeTitle MEMBER badgeTitle)
public:
    QString id;
    int chunkIndex = 0;
    QString textContent;
    QString badgeTitle;
    bool operator==(const DocumentSectionRecord&) const = default;
};

} // namespace vantorel

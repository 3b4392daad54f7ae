// The sidebar's computed captions: the document count of a chat row, the subtitle of a library
// row and the memory line of the footer.
// Thread rules: stateless.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class SidebarText final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "1 doc", "0 docs", "3 docs".
    Q_INVOKABLE static QString documentCount(int count);
    // "PDF • 12 pp", "DOCX • 5 sec": pages for a PDF, sections for every other type.
    Q_INVOKABLE static QString documentSubtitle(const QString& fileType, qint64 pagesOrSections);
    // "16 GB RAM" for 15.9: rounded, not truncated.
    Q_INVOKABLE static QString memory(double gigabytes);
};

} // namespace vantorel

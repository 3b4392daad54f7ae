// Documents for the viewers' tests: a file written into a temporary folder and the library
// record that points at it (a record the pane may show without importing it).
#pragma once

#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Values.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace vantorel::test {

inline kestrova::Document documentAt(const QString& path, const std::string& id,
                                     const std::string& fileType) {
    const auto now = kestrova::Date::now();
    return kestrova::Document(id, id, path.toStdString(), fileType, std::nullopt, 0,
                              std::string(64, '0'), 1, "general", now, now);
}

inline kestrova::Document writeDocument(const QTemporaryDir& dir, const std::string& id,
                                        const std::string& fileType, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromStdString(id + "." + fileType));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return documentAt(path, id, fileType);
}

} // namespace vantorel::test

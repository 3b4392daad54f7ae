#include "KestrovaApp/mainwindow/SaveLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantorel {

QString SaveLocation::startFolder(const QString& documents, const QString& home) {
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : home;
}

SaveTarget SaveLocation::resolve(const QString& typed, const QString& shownFolder,
                                 const QString& home) {
    if (typed.trimmed().isEmpty()) {
        return {};
    }
    QString path;
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
        path = home + typed.mid(1);
    } else if (QDir::isAbsolutePath(typed)) {
        path = typed;
    } else {
        path = QDir(shownFolder.isEmpty() ? home : shownFolder).filePath(typed);
    }
    // Spaces and dots inside the name stay exactly as typed; only "//", "." and ".." go.
    path = QDir::cleanPath(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        return {path, true, false};
    }
    // "Reports/" names a folder: never a file called that.
    if (typed.endsWith(QLatin1Char('/'))) {
        return {};
    }
    return {path, false, info.exists() || info.isSymLink()};
}

QUrl SaveLocation::inStartFolder(const QString& name) {
    const QString folder = startFolder(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
    return QUrl::fromLocalFile(QDir(folder).filePath(name));
}

SaveTarget SaveLocation::target(const QString& typed, const QUrl& shownFolder) {
    return resolve(typed, shownFolder.toLocalFile(), QDir::homePath());
}

QString SaveLocation::replaceQuestion(const QUrl& file) {
    return QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(fileName(file));
}

QString SaveLocation::fileName(const QUrl& file) {
    return QFileInfo(file.toLocalFile()).fileName();
}

QUrl SaveLocation::folderOf(const QUrl& file) {
    const QString path = file.toLocalFile();
    // The root's folder is the root.
    return QUrl::fromLocalFile(path == QLatin1String("/") ? path : QFileInfo(path).absolutePath());
}

} // namespace vantorel

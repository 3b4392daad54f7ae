#include "KestrovaApp/mainwindow/DropFilter.h"

#include <QDir>

namespace vantorel {

namespace {

bool isAbsoluteLocalPath(const QString& path) {
    // "//host/share" is a network path spelled like an absolute one.
    return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//")) &&
           !path.contains(QChar(0));
}

} // namespace

QString DropFilter::localPath(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String("file")) {
        return {};
    }
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost")) {
        return {};
    }
    // toLocalFile() spells any host, localhost too, as a network path ("//localhost/...").
    const QString path = url.path(QUrl::FullyDecoded);
    return isAbsoluteLocalPath(path) ? QDir::cleanPath(path) : QString();
}

QStringList DropFilter::localPaths(const QList<QUrl>& urls, const QString& text) {
    QStringList paths;
    auto keep = [&paths](const QString& path) {
        if (!path.isEmpty() && !paths.contains(path)) {
            paths.append(path);
        }
    };
    for (const QUrl& url : urls) {
        keep(localPath(url));
    }
    // File managers also offer the files as text: one URL or path a line.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("file:"))) {
            keep(localPath(QUrl(line, QUrl::StrictMode)));
        } else if (isAbsoluteLocalPath(line)) {
            keep(QDir::cleanPath(line));
        }
    }
    return paths;
}

} // namespace vantorel

// What a drop on a window may bring in: local files only. A dropped URL counts when it is a
// file URL on this machine; a dropped text counts line by line when a line is such a URL or an
// absolute path. Everything else (web addresses, remote hosts, relative names, plain prose) is
// ignored, so a drag of text or a link can never make the import read an unexpected place.
// Thread rules: stateless.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace vantorel {

struct DropFilter {
    // Absolute local paths in drop order, each once.
    static QStringList localPaths(const QList<QUrl>& urls, const QString& text);
    // The absolute local path of one URL, or "" when it names anything else.
    static QString localPath(const QUrl& url);
};

} // namespace vantorel

#include "KestrovaApp/shell/AppDelegate.h"

#include "KestrovaApp/mainwindow/DropFilter.h"
#include "KestrovaApp/state/AppState.h"

#include <QFileInfo>
#include <QStringList>
#include <utility>

namespace vantorel {

void AppDelegate::attach(AppState* appState) {
    m_appState = appState;
    if (!m_pendingOpenURLs.isEmpty()) {
        routeURLs(std::exchange(m_pendingOpenURLs, {}));
    }
}

void AppDelegate::routeURLs(const QList<QUrl>& urls) {
    if (urls.isEmpty()) {
        return;
    }
    if (!m_appState) {
        m_pendingOpenURLs.append(urls);
        return;
    }
    QStringList paths;
    for (const QUrl& url : urls) {
        if (const QString path = DropFilter::localPath(url); !path.isEmpty()) {
            paths.append(path);
        }
    }
    if (!paths.isEmpty()) {
        m_appState->addDocuments(paths, QString());
    }
}

QList<QUrl> AppDelegate::urlsFromArguments(const QStringList& arguments) {
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) {
            continue;
        }
        const QUrl url(argument, QUrl::StrictMode);
        // A file whose name looks like "notes:2024.txt" is still a file.
        if (!QFileInfo::exists(argument) && url.isValid() && !url.scheme().isEmpty()) {
            urls.append(url);
        } else {
            urls.append(QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()));
        }
    }
    return urls;
}

} // namespace vantorel

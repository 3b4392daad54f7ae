// AppState: the import operations QML and the shell call. Each call starts one import run, which
// ingests the files on workers and tells importFinished when it ends.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/RunStarts.h"

#include <QUrl>

namespace vantorel {

namespace {

// Only local absolute paths, as text or as file: URLs; anything else is ignored.
std::optional<std::filesystem::path> localPath(const QString& item) {
    QString path = item;
    if (item.startsWith("file:", Qt::CaseInsensitive)) {
        const QUrl url(item);
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        path = url.toLocalFile();
    }
    const std::filesystem::path p = path.toStdString();
    if (path.isEmpty() || !p.is_absolute()) {
        return std::nullopt;
    }
    return p;
}

std::vector<std::filesystem::path> localPaths(const QStringList& paths) {
    std::vector<std::filesystem::path> items;
    for (const auto& path : paths) {
        if (auto local = localPath(path)) {
            items.push_back(std::move(*local));
        }
    }
    return items;
}

std::optional<std::string> sessionIdOrNone(const QString& sessionId) {
    return sessionId.isEmpty() ? std::nullopt : std::optional<std::string>(ss(sessionId));
}

} // namespace

int AppState::importDocuments(const QStringList& paths, const QString& attachToSessionId) {
    return runImport(localPaths(paths), sessionIdOrNone(attachToSessionId), true);
}

void AppState::addDocuments(const QStringList& paths, const QString& attachToSessionId) {
    // Files opened with the application belong to the library, not to whichever chat happens
    // to be selected.
    runImport(localPaths(paths), sessionIdOrNone(attachToSessionId), false);
}

int AppState::runImport(std::vector<std::filesystem::path> paths,
                        std::optional<std::string> attachToSessionId,
                        bool selectedSessionWhenNone) {
    if (m_isShutDown) {
        return 0;
    }
    const int importId = ++m_lastImportId;
    startImportRun(*this, std::move(paths), std::move(attachToSessionId), selectedSessionWhenNone,
                   importId, m_importStop.get_token());
    return importId;
}

} // namespace vantorel

#include "KestrovaApp/mainwindow/ChatExport.h"

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/AppState.h"

#include "KestrovaEngine/platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <filesystem>
#include <optional>
#include <system_error>

namespace vantorel::ChatExport {

QString fileName(const QString& title) {
    static const QRegularExpression unsafe(QStringLiteral(R"([/:\\*?<>|"])"));
    QString base = title.trimmed();
    if (base.isEmpty()) {
        base = QStringLiteral("Chat Export");
    }
    return base.replace(unsafe, QStringLiteral("-")) + QStringLiteral(".md");
}

void writeInBackground(AppState& appState, const QString& path, std::string markdown,
                       std::function<void(bool)> finished) {
    const std::filesystem::path destination(QFile::encodeName(path).toStdString());
    const QString shownName = QFileInfo(path).fileName();
    // The outcome is shown while the application state lives.
    runInBackground(
        whileAlive(&appState),
        [destination, markdown = std::move(markdown)] {
            std::optional<QString> failure;
            try {
                // Private by default, like every file this application writes: the chat may
                // quote privileged documents.
                kestrova::writeFileAtomically(destination, markdown);
            } catch (const std::system_error& error) {
                failure = QString::fromStdString(error.code().message());
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
            return failure;
        },
        [shownName, finished = std::move(finished)](AppState& state,
                                                   const std::optional<QString>& failure) {
            if (failure) {
                state.setErrorMessage(QStringLiteral("Failed to export chat: ") + *failure);
            } else {
                state.setStatusMessage(QStringLiteral("Exported chat to ") + shownName);
            }
            if (finished) {
                finished(!failure);
            }
        });
}

} // namespace vantorel::ChatExport

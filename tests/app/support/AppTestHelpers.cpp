#include "tests/app/support/AppTestHelpers.h"

#include <fstream>

#include "KestrovaApp/state/SessionState.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace vantorel::test {

void watchModel(QAbstractItemModel* model, QObject* owner) {
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, owner);
}

void watchListModels(AppState& state, QObject* owner) {
    watchModel(state.mattersModel(), owner);
    watchModel(state.documentsModel(), owner);
    watchModel(state.chatSessionsModel(), owner);
    for (const auto& session : state.sessionList()) {
        if (auto* sessionState = state.sessionState(QString::fromStdString(session.id))) {
            watchModel(sessionState->messagesModel(), owner);
        }
    }
}

bool waitForArgument(QSignalSpy& spy, const QString& value, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (const auto& arguments : spy) {
            if (arguments.at(0).toString() == value) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !spy.wait(static_cast<int>(left.count()))) {
            return false;
        }
    }
}

QString importAndWait(AppState& state, const QStringList& paths, const QString& sessionId,
                      std::chrono::milliseconds timeout) {
    QSignalSpy finished(&state, &AppState::importFinished);
    state.importDocuments(paths, sessionId);
    if (finished.isEmpty() && !finished.wait(static_cast<int>(timeout.count()))) {
        return QStringLiteral("<timed out>");
    }
    return finished.takeFirst().at(0).toString();
}

void storeAnsweredQuestion(AppState& state, const QString& sessionId, const std::string& question,
                           const std::string& answer,
                           const std::vector<kestrova::CitedAnchor>& citations) {
    const auto now = kestrova::Date::now();
    state.vectorStore().saveChatMessage(kestrova::ChatMessage("question", sessionId.toStdString(),
                                                              kestrova::ChatMessage::Role::user,
                                                              question, std::nullopt, {}, now));
    state.vectorStore().saveChatMessage(
        kestrova::ChatMessage("answer", sessionId.toStdString(),
                              kestrova::ChatMessage::Role::assistant, answer, std::nullopt,
                              citations, now));
    state.waitForPendingWrites();
}

std::filesystem::path corpusFile(const std::string& relative) {
    return std::filesystem::path(VANTOREL_CORPUS_DIR) / relative;
}

std::vector<std::filesystem::path> filesContaining(const std::filesystem::path& folder,
                                                   const std::string& text) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) {
            found.push_back(it->path());
        }
    }
    return found;
}

} // namespace vantorel::test

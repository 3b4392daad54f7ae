// Small helpers of the application's tests: list models watched by QAbstractItemModelTester,
// waits on AppState's signals (event loops, never sleeps) and the shared corpus.
#pragma once

#include "KestrovaApp/state/AppState.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QString>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vantorel::test {

// Puts every list model of `state` (and, through sessionState, each transcript it is asked
// for) under a QAbstractItemModelTester owned by `owner`.
void watchListModels(AppState& state, QObject* owner);
void watchModel(QAbstractItemModel* model, QObject* owner);

// Waits until `spy` (made before the action) has recorded a signal whose first argument is
// `value`; false when the time passes first.
bool waitForArgument(QSignalSpy& spy, const QString& value,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Waits for the end of the next importDocuments call; its last document id ("" for none).
QString importAndWait(AppState& state, const QStringList& paths, const QString& sessionId = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(120));

// Stores a question and its answer citing `citations` in the session, as a finished chat run
// leaves them, and waits for the writes; a state built again over the folder reads them back.
void storeAnsweredQuestion(AppState& state, const QString& sessionId, const std::string& question,
                           const std::string& answer,
                           const std::vector<kestrova::CitedAnchor>& citations);

// The paths of the regular files under `folder` whose bytes contain `text` (for secrets that
// must never reach the disk).
std::vector<std::filesystem::path> filesContaining(const std::filesystem::path& folder,
                                                   const std::string& text);

// A file of the shared corpus of real documents.
std::filesystem::path corpusFile(const std::string& relative);

} // namespace vantorel::test

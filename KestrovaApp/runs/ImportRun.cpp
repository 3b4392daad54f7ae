// The import run: picked, dropped or handed-over files are expanded, ingested one after another
// on workers, stored, added to the library and attached to the requesting session.
#include "KestrovaApp/state/AppState.h"

namespace vantorel {

void AppState::importDocuments(const QStringList&, const QString&) {}

void AppState::addDocuments(const QStringList& paths, const QString& attachToSessionId) {
    importDocuments(paths, attachToSessionId);
}

void AppState::runImport(std::vector<std::filesystem::path>, std::optional<std::string>) {}

} // namespace vantorel

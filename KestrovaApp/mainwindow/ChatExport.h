// Saving a chat as a Markdown file: the name the save dialog suggests, and the write itself,
// done atomically in UTF-8 on a worker so a slow or failing disk never holds the window. The
// outcome goes to the banners: "Exported chat to <file name>" or "Failed to export chat: ...".
// Thread rules: call from the main thread; the outcome is applied there.
#pragma once

#include <QString>

#include <functional>
#include <string>

namespace vantorel {

class AppState;

namespace ChatExport {

// The title trimmed ("Chat Export" when nothing is left), each of / : \ * ? < > | " replaced
// by "-", then ".md".
QString fileName(const QString& title);

// Writes `markdown` to `path` (a local file) on a worker and reports to `appState`'s banners;
// `finished` (optional) runs on the main thread after the banner is set, with whether it
// succeeded. Nothing is reported when `appState` is gone by then.
void writeInBackground(AppState& appState, const QString& path, std::string markdown,
                       std::function<void(bool)> finished = {});

} // namespace ChatExport
} // namespace vantorel

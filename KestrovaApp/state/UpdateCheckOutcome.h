// One update check as the application shows it: the status line and the found release, made
// on the worker that ran the check.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include "KestrovaEngine/platform/WebAddress.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <stop_token>
#include <string>

namespace kestrova {
class HttpSession;
struct AppUpdateInfo;
} // namespace kestrova

namespace vantorel {

struct UpdateCheckOutcome {
    QString statusMessage;
    // The newer release (updateInfoRecord), empty when there is none.
    QVariantMap updateInfo;
};

// Runs the engine's check (blocking) and turns its result or failure into the texts shown.
UpdateCheckOutcome runUpdateCheck(const std::string& runningVersion, const kestrova::WebAddress& feed,
                                  bool isStrictLocalMode, const kestrova::HttpSession& session,
                                  std::stop_token stop);

// The release for QML: latestVersion, versionString, downloadURL ("" for none), releaseNotes,
// and what the sheet shows of it: hasDownloadButton, hasReleaseNotes.
QVariantMap updateInfoRecord(const kestrova::AppUpdateInfo& info);

// The feed a check asks: `argument` when given, else the build's setting, else (the setting
// empty or not an address) the built-in default. Absent when the argument does not parse.
std::optional<kestrova::WebAddress> chosenUpdateFeed(const QString& argument);

} // namespace vantorel

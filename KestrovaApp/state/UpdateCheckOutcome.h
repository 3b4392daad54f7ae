// One update check as the application shows it: the status line and the found release, made
// on the worker that ran the check.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include "KestrovaEngine/platform/WebAddress.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>
#include <string>

namespace kestrova {
class HttpSession;
struct AppUpdateInfo;
} // namespace kestrova

namespace vantorel {

// A newer release as the Updates tab shows it (`found` false: none).
class UpdateInfoRecord {
    Q_GADGET
    QML_VALUE_TYPE(updateInfoRecord)
    Q_PROPERTY(bool found MEMBER found)
    Q_PROPERTY(QString latestVersion MEMBER latestVersion)
    Q_PROPERTY(QString versionString MEMBER versionString)
    // "" for none.
    Q_PROPERTY(QString downloadURL MEMBER downloadURL)
    Q_PROPERTY(QString releaseNotes MEMBER releaseNotes)
    Q_PROPERTY(bool hasDownloadButton MEMBER hasDownloadButton)
    Q_PROPERTY(bool hasReleaseNotes MEMBER hasReleaseNotes)
public:
    bool found = false;
    QString latestVersion;
    QString versionString;
    QString downloadURL;
    QString releaseNotes;
    bool hasDownloadButton = false;
    bool hasReleaseNotes = false;
    bool operator==(const UpdateInfoRecord&) const = default;
};

struct UpdateCheckOutcome {
    QString statusMessage;
    // The newer release, not `found` when there is none.
    UpdateInfoRecord updateInfo;
};

// Runs the engine's check (blocking) and turns its result or failure into the texts shown.
UpdateCheckOutcome runUpdateCheck(const std::string& runningVersion, const kestrova::WebAddress& feed,
                                  bool isStrictLocalMode, const kestrova::HttpSession& session,
                                  std::stop_token stop);

// The release for QML, with what the sheet shows of it: its download button (only for an
// https address) and its notes (unless blank).
UpdateInfoRecord updateInfoRecord(const kestrova::AppUpdateInfo& info);

// The feed a check asks: `argument` when given, else the build's setting, else (the setting
// empty or not an address) the built-in default. Absent when the argument does not parse.
std::optional<kestrova::WebAddress> chosenUpdateFeed(const QString& argument);

} // namespace vantorel

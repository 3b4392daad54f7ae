// Takes the files the user opens with the application (on its command line, or handed over by
// a later start) and imports them into the active Matter's library without a chat. Files that
// arrive before the first window is shown wait here, in order, and go in one import then.
// Thread rules: main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace vantorel {

class AppState;

class AppDelegate final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Called when a window is shown: from then on files are imported at once, and those that
    // waited are taken (the queue emptied first, so a second window cannot import them again).
    void attach(AppState* appState);
    // Imports the local file URLs among `urls` in one call; other URLs are dropped silently.
    void routeURLs(const QList<QUrl>& urls);

    const QList<QUrl>& pendingOpenURLs() const { return m_pendingOpenURLs; }

    // A command line's file arguments as URLs: paths made absolute against the working folder,
    // URLs kept as they are (routing drops those that are not local files).
    static QList<QUrl> urlsFromArguments(const QStringList& arguments);

private:
    QPointer<AppState> m_appState;
    QList<QUrl> m_pendingOpenURLs;
};

} // namespace vantorel

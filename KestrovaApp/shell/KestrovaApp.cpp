#include "KestrovaApp/shell/KestrovaApp.h"

#include "KestrovaApp/shell/AppDelegate.h"
#include "KestrovaApp/shell/AppModules.h"
#include "KestrovaApp/shell/ChatWindowScene.h"
#include "KestrovaApp/shell/QrcOnlyNetworkAccess.h"
#include "KestrovaApp/shell/QuitSignals.h"
#include "KestrovaApp/shell/SingleInstance.h"
#include "KestrovaApp/shell/SlicedIncubation.h"
#include "KestrovaApp/mainwindow/DropFilter.h"
#include "KestrovaApp/state/AppState.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QQuickStyle>

#include <cstdio>

#include <memory>

namespace vantorel {

int KestrovaApp::run(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantorel"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Vantorel/icons/vantorel.svg")));

    // Before anything else: from here on SIGTERM, SIGINT and SIGHUP wait for the event loop
    // and end it like the last window's close, whenever they arrive.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &application,
                     &QGuiApplication::quit, Qt::QueuedConnection);

    const QList<QUrl> openedURLs =
        AppDelegate::urlsFromArguments(QGuiApplication::arguments().mid(1));
    QStringList openedPaths;
    for (const QUrl& url : openedURLs) {
        if (const QString path = DropFilter::localPath(url); !path.isEmpty()) {
            openedPaths.append(path);
        }
    }
    SingleInstance instance;
    // Every way of quitting refuses later starts at once: files taken now would be dropped
    // when the quit cancels their import.
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &instance,
                     &SingleInstance::stopListening);
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &instance,
                     &SingleInstance::stopListening);
    switch (instance.claimOrHandOff(openedPaths)) {
    case SingleInstance::StartOutcome::running:
        break;
    case SingleInstance::StartOutcome::handedOver:
        return 0;
    case SingleInstance::StartOutcome::notHandedOver:
        std::fputs("Vantorel is already running but did not answer (it may be quitting); nothing "
                   "was opened. Try again in a moment.\n",
                   stderr);
        return 1;
    }

    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    AppDelegate delegate;
    // Files named on the command line wait for the first window like any others.
    delegate.routeURLs(openedURLs);

    registerAppModules();
    auto appState = std::make_unique<AppState>(AppEnvironment{});
    registerAppStateSingleton(appState.get());
    auto engine = std::make_unique<QQmlEngine>();
    QrcOnlyNetworkAccess::install(*engine);
    // A window over a large library is made in short slices, its first frame once it is there.
    SlicedIncubation::install(*engine);
    // The File menu's Quit ends the loop like the last window's close.
    QObject::connect(engine.get(), &QQmlEngine::quit, &instance, &SingleInstance::stopListening);
    QObject::connect(engine.get(), &QQmlEngine::quit, &application, &QGuiApplication::quit,
                     Qt::QueuedConnection);
    auto scene = std::make_unique<ChatWindowScene>(*appState, *engine);
    QObject::connect(scene.get(), &ChatWindowScene::windowShown, &delegate,
                     [&delegate, state = appState.get()] { delegate.attach(state); });
    QObject::connect(&instance, &SingleInstance::pathsReceived, scene.get(),
                     [&delegate, scene = scene.get()](const QStringList& paths) {
                         QList<QUrl> urls;
                         for (const QString& path : paths) {
                             urls.append(QUrl::fromLocalFile(path));
                         }
                         delegate.routeURLs(urls);
                         scene->raiseFirstWindow();
                     });

    // The first window comes to the front once it is shown.
    QObject::connect(scene.get(), &ChatWindowScene::windowFailed, &application,
                     [] { QGuiApplication::exit(1); }, Qt::QueuedConnection);
    scene->openWindowWhenLoaded(QString());

    const int status = QGuiApplication::exec();

    // A later start from here on must not count on this process: it waits for the lock,
    // which goes only when the state below has been shut down.
    instance.stopListening();
    // Workers hold references to the store: they stop first, then the windows go, then the
    // state (and the database it owns).
    appState->shutdown();
    scene.reset();
    engine.reset();
    appState.reset();
    return status;
}

} // namespace vantorel

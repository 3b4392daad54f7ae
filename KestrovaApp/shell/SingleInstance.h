// Keeps one running application per user. The first start holds a lock file and listens on a
// local socket in the user's runtime folder; a later start sends its files there and exits, so
// "Open with" in a file manager reaches the window that is already open. A running instance
// that begins to quit stops listening first but keeps the lock until it has shut down: a later
// start then waits and becomes the running instance itself, instead of handing its files to a
// process that will not import them.
//
// The hand-off is one bounded message: a 4-byte big-endian length, then a JSON array of
// absolute local paths. The listener accepts only peers of its own user (checked by the
// socket's peer credentials, beside the socket file's own user-only permissions) and drops
// every entry that is not an absolute path.
// Thread rules: main thread only.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

namespace vantorel {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumMessageBytes = 1 << 20;
    static constexpr qsizetype maximumPaths = 10000;
    // Long enough for a running instance to finish quitting (it may wait for a local engine
    // server to stop).
    static constexpr std::chrono::milliseconds defaultPatience{20000};

    enum class StartOutcome {
        running,       // this start is the running instance now
        handedOver,    // the running instance confirmed it holds the paths
        notHandedOver, // a running instance exists but did not take them
    };

    // `runtimeFolder` holds the socket and the lock; empty means the user's runtime folder
    // ($XDG_RUNTIME_DIR). `patience`: how long a start keeps trying while another instance
    // holds the lock without taking files.
    explicit SingleInstance(QString runtimeFolder = {},
                            std::chrono::milliseconds patience = defaultPatience,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance, or hands `paths` to the one already running. Paths count
    // as handed over only once that instance has confirmed them. A start never runs beside a
    // live instance (both would write one library), so one that can neither claim nor hand
    // over in time reports notHandedOver.
    StartOutcome claimOrHandOff(const QStringList& paths);

    // Called as the running instance begins to quit: refuses later starts from now on and
    // drops hand-overs not yet confirmed (their senders try again). The lock stays held until
    // this object goes, so a later start becomes the running instance only after the quit.
    void stopListening();

    // The message as the second start writes it; public so its bounds can be tested.
    static QByteArray encodeMessage(const QStringList& paths);
    // Absolute paths of a complete message; empty for a malformed one.
    static QStringList decodeMessage(const QByteArray& payload);

    QString socketPath() const { return m_socketPath; }

signals:
    // Paths handed over by a later start, in its order; empty when it was started without
    // files (the running instance then only comes to the front).
    void pathsReceived(const QStringList& paths);

private:
    enum class HandOffResult { confirmed, refused, unconfirmed };

    void listen();
    HandOffResult handOff(const QStringList& paths);
    void acceptConnection();

    QString m_socketPath;
    std::chrono::milliseconds m_patience;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace vantorel

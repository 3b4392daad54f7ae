// Keeps one running application per user. The first start holds a lock file and listens on a
// local socket in the user's runtime folder; a later start sends its files there and exits, so
// "Open with" in a file manager reaches the window that is already open.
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
#include <memory>

namespace vantorel {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumMessageBytes = 1 << 20;
    static constexpr qsizetype maximumPaths = 10000;

    // `runtimeFolder` holds the socket and the lock; empty means the user's runtime folder
    // ($XDG_RUNTIME_DIR).
    explicit SingleInstance(QString runtimeFolder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance (true), or hands `paths` to the one already running and
    // returns false. A start that can neither claim nor reach a running instance within a few
    // seconds also returns true and runs on its own rather than losing the user's files.
    bool claimOrHandOff(const QStringList& paths);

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
    bool listen();
    bool handOff(const QStringList& paths);
    void acceptConnection();

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace vantorel

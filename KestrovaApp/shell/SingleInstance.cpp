#include "KestrovaApp/shell/SingleInstance.h"

#include "KestrovaApp/state/AppLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace vantorel {

namespace {

// How long a start waits for the running instance to take its files; a peer that has not sent
// its whole message in this time is dropped.
constexpr int kHandOffMilliseconds = 5000;
constexpr char kAcknowledgement = '\x01';
// Set on an accepted connection once its paths are confirmed.
constexpr char kConfirmedProperty[] = "vantorelConfirmed";

bool peerIsSameUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == geteuid();
}

QString runtimeFolderOrDefault(const QString& given) {
    if (!given.isEmpty()) {
        return given;
    }
    // Qt checks the folder's owner and mode and falls back to a private folder of its own.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, std::chrono::milliseconds patience,
                               QObject* parent)
    : QObject(parent),
      m_socketPath(
          QDir(runtimeFolderOrDefault(runtimeFolder)).filePath(QStringLiteral("vantorel.socket"))),
      m_patience(patience) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

SingleInstance::StartOutcome SingleInstance::claimOrHandOff(const QStringList& paths) {
    const QDeadlineTimer deadline(m_patience);
    do {
        auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
        // A lock of a process that no longer runs counts as stale whatever its age; a live
        // holder's lock is never taken over.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            listen();
            return StartOutcome::running;
        }
        switch (handOff(paths)) {
        case HandOffResult::confirmed:
            return StartOutcome::handedOver;
        case HandOffResult::unconfirmed:
            // The paths may have been taken: sending them again could import them twice.
            return StartOutcome::notHandedOver;
        case HandOffResult::refused:
            // The holder is starting (not listening yet) or quitting (not listening any
            // more): its lock goes when it has quit.
            break;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return StartOutcome::notHandedOver;
}

void SingleInstance::listen() {
    // A socket file left by a process that crashed would make listen() fail; the lock says no
    // one else owns it.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath)) {
        qCWarning(appLog, "Could not listen for later starts on %s: %s", qPrintable(m_socketPath),
                  qPrintable(m_server.errorString()));
    }
}

void SingleInstance::stopListening() {
    // Closing the listening socket also resets the connections still waiting to be accepted.
    m_server.close();
    for (QLocalSocket* socket : m_server.findChildren<QLocalSocket*>()) {
        if (!socket->property(kConfirmedProperty).toBool()) {
            socket->abort();
        }
    }
}

SingleInstance::HandOffResult SingleInstance::handOff(const QStringList& paths) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kHandOffMilliseconds)) {
        return HandOffResult::refused;
    }
    socket.write(encodeMessage(paths));
    if (!socket.waitForBytesWritten(kHandOffMilliseconds)) {
        return HandOffResult::refused;
    }
    // The running instance confirms once it holds the paths and hands them on only after
    // that, so a connection that ends without the confirmation took nothing.
    const bool answered = socket.waitForReadyRead(kHandOffMilliseconds);
    if (answered && socket.read(1) == QByteArray(1, kAcknowledgement)) {
        return HandOffResult::confirmed;
    }
    if (socket.state() == QLocalSocket::UnconnectedState || answered) {
        return HandOffResult::refused;
    }
    return HandOffResult::unconfirmed;
}

QByteArray SingleInstance::encodeMessage(const QStringList& paths) {
    QJsonArray array;
    qsizetype size = 2;
    for (const QString& path : paths) {
        const qsizetype entrySize = path.toUtf8().size() * 2 + 3; // worst case after escaping
        if (!QDir::isAbsolutePath(path) || array.size() >= maximumPaths ||
            size + entrySize > maximumMessageBytes - 4) {
            continue;
        }
        array.append(path);
        size += entrySize;
    }
    const QByteArray payload = QJsonDocument(array).toJson(QJsonDocument::Compact);
    QByteArray message(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(payload.size()), message.data());
    return message + payload;
}

QStringList SingleInstance::decodeMessage(const QByteArray& payload) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return {};
    }
    QStringList paths;
    for (const QJsonValue& value : document.array()) {
        const QString path = value.toString();
        // "//host/share" is a network path spelled like an absolute one.
        if (value.isString() && path.startsWith(QLatin1Char('/')) &&
            !path.startsWith(QLatin1String("//")) && !path.contains(QChar(0)) &&
            paths.size() < maximumPaths) {
            paths.append(QDir::cleanPath(path));
        }
    }
    return paths;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* buffer = new QByteArray;
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kHandOffMilliseconds, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() < 4) {
                return;
            }
            const quint32 length = qFromBigEndian<quint32>(buffer->constData());
            if (length > static_cast<quint32>(maximumMessageBytes) - 4) {
                socket->abort();
                return;
            }
            if (buffer->size() < 4 + static_cast<qsizetype>(length)) {
                return;
            }
            const QStringList paths = decodeMessage(buffer->mid(4, length));
            socket->setProperty(kConfirmedProperty, true);
            socket->write(QByteArray(1, kAcknowledgement));
            // Out now: the receiver of pathsReceived may keep the loop busy for a while.
            socket->flush();
            socket->disconnectFromServer();
            emit pathsReceived(paths);
        });
    }
}

} // namespace vantorel

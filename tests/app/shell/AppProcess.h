// Starting this build's application as its own process, over private runtime, data and
// settings folders, the way a user's second start or a logout reaches it.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace vantorel::test {

inline QString vantorelExecutable() {
    return QStringLiteral(VANTOREL_EXECUTABLE);
}

// The folders of one test's application processes, all inside `root`; the runtime folder is
// the user's own (0700), as the socket's checks expect.
inline QProcessEnvironment applicationEnvironment(const QTemporaryDir& root) {
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    return environment;
}

// The socket a running application listens on; it exists once the process handles signals.
inline QString applicationSocket(const QTemporaryDir& root) {
    return root.filePath(QStringLiteral("runtime/vantorel.socket"));
}

// Sends the signal and expects an ordinary exit with status 0 and nothing from the sanitizers.
inline void expectCleanQuitOn(QProcess& application, int signalNumber) {
    ::kill(static_cast<pid_t>(application.processId()), signalNumber);
    QVERIFY(application.waitForFinished(60000));
    const QByteArray errors = application.readAllStandardError();
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QVERIFY2(application.exitCode() == 0, errors.constData());
    QVERIFY2(!errors.contains("Sanitizer"), errors.constData());
}

} // namespace vantorel::test

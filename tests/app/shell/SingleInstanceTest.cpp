// One running application per user: the hand-off message's bounds, a second start handing its
// files to the running one, and two starts at once ending with one survivor that quits cleanly
// on SIGTERM.
#include "KestrovaApp/shell/SingleInstance.h"
#include "tests/app/shell/AppProcess.h"
#include "tests/app/support/AppTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>

using namespace vantorel;
using test::vantorelExecutable;

namespace {

QByteArray payloadOf(const QByteArray& message) {
    return message.mid(4, qFromBigEndian<quint32>(message.constData()));
}

// A runtime folder as the socket's checks expect it: the user's own.
void makeUserOnly(const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void messageCarriesAbsolutePathsOnly() {
        const QByteArray message =
            SingleInstance::encodeMessage({"/cases/a.pdf", "relative.txt", "/cases/b c.docx"});
        QCOMPARE(qFromBigEndian<quint32>(message.constData()), quint32(message.size() - 4));
        QCOMPARE(SingleInstance::decodeMessage(payloadOf(message)),
                 (QStringList{"/cases/a.pdf", "/cases/b c.docx"}));

        // What a listener accepts from a peer that does not follow the rules.
        const QByteArray notAnArray = "{\"paths\":[\"/a\"]}";
        const QByteArray mixed = "[\"/a/../b\", \"x/y\", 7, \"https://h/a\", \"//srv/a\"]";
        QCOMPARE(SingleInstance::decodeMessage("not json"), QStringList());
        QCOMPARE(SingleInstance::decodeMessage(notAnArray), QStringList());
        QCOMPARE(SingleInstance::decodeMessage(mixed), QStringList{"/b"});

        // However many files a start is given, its message stays within the bound.
        QStringList many;
        for (int i = 0; i < 30000; ++i) {
            many.append(QStringLiteral("/cases/%1/").arg(i) + QString(60, QLatin1Char('x')));
        }
        const QByteArray bounded = SingleInstance::encodeMessage(many);
        QVERIFY(bounded.size() <= SingleInstance::maximumMessageBytes);
        QVERIFY(SingleInstance::decodeMessage(payloadOf(bounded)).size() > 1000);
    }

    void secondStartHandsItsFilesToTheRunningOne() {
        QTemporaryDir runtime;
        makeUserOnly(runtime.path());
        SingleInstance running(runtime.path());
        QCOMPARE(running.claimOrHandOff({}), SingleInstance::StartOutcome::running);
        QSignalSpy received(&running, &SingleInstance::pathsReceived);

        QTemporaryDir work;
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(work.path());
        second.start(vantorelExecutable(),
                     {"/cases/Lease.pdf", "notes.md", "https://example.com/a.pdf"});
        QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));

        QVERIFY(received.wait(60000));
        QCOMPARE(received.front().front().toStringList(),
                 (QStringList{"/cases/Lease.pdf", QDir(work.path()).absoluteFilePath("notes.md")}));
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    // A start while the running instance quits (it has stopped listening) or cannot answer
    // (its loop is busy: here, this very thread) never counts its files as handed over.
    void handOverToAnInstanceThatWillNotTakeItIsReported_data() {
        QTest::addColumn<bool>("quitting");
        QTest::newRow("quitting") << true;
        QTest::newRow("not answering") << false;
    }
    void handOverToAnInstanceThatWillNotTakeItIsReported() {
        QFETCH(bool, quitting);
        QTemporaryDir runtime;
        makeUserOnly(runtime.path());
        SingleInstance running(runtime.path());
        QCOMPARE(running.claimOrHandOff({}), SingleInstance::StartOutcome::running);
        QSignalSpy received(&running, &SingleInstance::pathsReceived);
        if (quitting) {
            running.stopListening();
            QVERIFY(!QFileInfo::exists(running.socketPath()));
        }

        SingleInstance second(runtime.path(), std::chrono::milliseconds(300));
        QCOMPARE(second.claimOrHandOff({"/cases/Lease.pdf"}),
                 SingleInstance::StartOutcome::notHandedOver);
        if (quitting) {
            QCoreApplication::processEvents();
            QCOMPARE(received.count(), 0);
        }
    }

    // A real start made while the running instance quits waits for it and then becomes the
    // running instance itself: a later start hands its files to it.
    void startDuringAQuitBecomesTheRunningInstance() {
        QTemporaryDir root;
        const QProcessEnvironment environment = test::applicationEnvironment(root);
        const QString runtime = root.filePath("runtime");
        auto quittingOne = std::make_unique<SingleInstance>(runtime);
        QCOMPARE(quittingOne->claimOrHandOff({}), SingleInstance::StartOutcome::running);
        QSignalSpy receivedWhileQuitting(quittingOne.get(), &SingleInstance::pathsReceived);
        quittingOne->stopListening();

        QTemporaryDir work;
        QFile notes(QDir(work.path()).filePath("notes.md"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("# Notes\n");
        notes.close();
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(vantorelExecutable(), {notes.fileName()});
        QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));
        // Its attempts are refused while the lock is held; the quit ends here.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::Running, 10000);
        QCOMPARE(receivedWhileQuitting.count(), 0);
        quittingOne.reset();

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(test::applicationSocket(root)) ||
                                     second.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(second.state() == QProcess::Running, second.readAllStandardError().constData());
        SingleInstance third(runtime);
        QCOMPARE(third.claimOrHandOff({"/cases/Lease.pdf"}),
                 SingleInstance::StartOutcome::handedOver);

        test::expectCleanQuitOn(second, SIGTERM);
    }

    void twoStartsAtOnceLeaveOneThatQuitsCleanlyOnSigterm() {
        QTemporaryDir root;
        const QProcessEnvironment environment = test::applicationEnvironment(root);
        QProcess first;
        QProcess second;
        for (QProcess* start : {&first, &second}) {
            start->setProcessEnvironment(environment);
            start->start(vantorelExecutable(), {});
        }
        QVERIFY(first.waitForStarted() && second.waitForStarted());

        // Exactly one hands off (to the other) and exits; the other keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning ||
                                     second.state() == QProcess::NotRunning,
                                 60000);
        QProcess& handedOff = first.state() == QProcess::NotRunning ? first : second;
        QProcess& survivor = &handedOff == &first ? second : first;
        QCOMPARE(handedOff.exitCode(), 0);
        QCOMPARE(survivor.state(), QProcess::Running);

        test::expectCleanQuitOn(survivor, SIGTERM);
    }
};

VANTOREL_APP_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"

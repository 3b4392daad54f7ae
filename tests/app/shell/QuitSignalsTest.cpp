// A logout, a `kill` or Ctrl+C in a terminal ends the application like closing its last window:
// an ordinary exit with status 0 after the orderly shutdown, and nothing for the sanitizers.
#include "tests/app/shell/AppProcess.h"
#include "tests/app/support/AppTestMain.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace vantorel;

class QuitSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void signalQuitsCleanly_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalQuitsCleanly() {
        QFETCH(int, signalNumber);
        QTemporaryDir root;
        QProcess application;
        application.setProcessEnvironment(test::applicationEnvironment(root));
        application.start(test::vantorelExecutable(), {});
        QVERIFY2(application.waitForStarted(), qPrintable(application.errorString()));
        // Listening for later starts comes after the signals are caught.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(test::applicationSocket(root)), 60000);

        test::expectCleanQuitOn(application, signalNumber);
        if (QTest::currentTestFailed()) {
            return;
        }
        // The library it opened is closed and in place for the next start: no write-ahead
        // log is left beside it.
        const QString database = root.filePath("data/Vantorel/vantorel.sqlite");
        QVERIFY(QFileInfo::exists(database));
        QVERIFY(!QFileInfo::exists(database + "-wal") || QFileInfo(database + "-wal").size() == 0);
    }
};

VANTOREL_APP_TEST(QuitSignalsTest)
#include "QuitSignalsTest.moc"

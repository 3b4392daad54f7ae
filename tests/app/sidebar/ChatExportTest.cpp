// Exporting a chat from a window: the Markdown file written whole in UTF-8, an existing file
// replaced, and a failing destination reported in the error banner with nothing left behind.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::test::InferenceScript;

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ChatExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;
    std::unique_ptr<MainWindowController> m_controller;
    QString m_chat;

    // A chat titled with non-ASCII text holding one question and its answer.
    void answeredChat(const std::string& title) {
        AppState& state = m_app->build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        m_chat = QString::fromStdString(state.createSession(title, {}, std::nullopt, true).id);
        m_controller = std::make_unique<MainWindowController>(state, m_chat);
        m_controller->resolveInitialWindowSession();
        m_app->service().enqueue(InferenceScript().content("Die Kündigungsfrist beträgt drei Monate."));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(state.enqueueMessageRun("Wie lang ist die Frist?", m_chat, false));
        QVERIFY(waitForArgument(ended, m_chat));
    }
    bool exportTo(const QUrl& destination) {
        QSignalSpy finished(m_controller.get(), &MainWindowController::exportFinished);
        m_controller->exportSession(m_chat, destination);
        if (finished.isEmpty() && !finished.wait(30000)) {
            return false;
        }
        return finished.front().at(0).toBool();
    }

private slots:
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() {
        m_controller.reset();
        m_app.reset();
    }

    void exportIsOfferedOnlyForAChatWithMessages() {
        answeredChat("Mietvertrag");
        const QString empty = QString::fromStdString(
            m_app->state().createSession("Empty", {}, std::nullopt, false).id);
        QVERIFY(!m_controller->canExportSession(empty));
        QVERIFY(m_controller->canExportSession(m_chat));
        QCOMPARE(m_controller->exportSuggestedFile(m_chat).fileName(), QString("Mietvertrag.md"));
    }

    void writesTheWholeChatInUtf8AndReplacesAnOldFile() {
        answeredChat("Müller / Łódź: Frist?");
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(
            m_controller->exportSuggestedFile(m_chat).fileName());
        QCOMPARE(QFileInfo(path).fileName(), QString("Müller - Łódź- Frist-.md"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'x'));
        }

        QVERIFY(exportTo(QUrl::fromLocalFile(path)));

        const QString written = QString::fromUtf8(contentsOf(path));
        QVERIFY2(written.contains("Müller / Łódź: Frist?"), qPrintable(written));
        QVERIFY(written.contains("Wie lang ist die Frist?"));
        QVERIFY(written.contains("Die Kündigungsfrist beträgt drei Monate."));
        QVERIFY(!written.contains(QString(21, 'x')));
        QCOMPARE(m_app->state().statusMessage(), "Exported chat to Müller - Łódź- Frist-.md");
        QCOMPARE(m_app->state().errorMessage(), QString());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The destination's folder is a regular file: the write fails before anything is made.
    void failingDestinationLeavesNoFileAndSaysWhy() {
        answeredChat("Lease");
        QTemporaryDir folder;
        const QString notAFolder = QDir(folder.path()).filePath("notes.txt");
        {
            QFile file(notAFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }

        QVERIFY(!exportTo(QUrl::fromLocalFile(notAFolder + "/Lease.md")));

        QCOMPARE(m_app->state().errorMessage(), "Failed to export chat: Not a directory");
        QCOMPARE(m_app->state().statusMessage(), QString());
        QCOMPARE(contentsOf(notAFolder), QByteArray("kept"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    }

    void remoteDestinationIsRefused() {
        answeredChat("Lease");
        QVERIFY(!exportTo(QUrl("https://example.com/Lease.md")));
        QVERIFY(m_app->state().errorMessage().startsWith("Failed to export chat: "));
        QCOMPARE(m_app->state().statusMessage(), QString());
    }
};

VANTOREL_APP_TEST(ChatExportTest)
#include "ChatExportTest.moc"

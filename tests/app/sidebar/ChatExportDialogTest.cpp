// The chat export's save panel in a real window, driven by the keyboard: it opens in
// ~/Documents, Return saves exactly the name typed (not the first file listed), and a file that
// exists is replaced only after "Replace".
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A part of a popup (the window holds other save panels with parts of the same names).
QQuickItem* partOf(QObject* popup, const char* name) {
    for (const char* area : {"contentItem", "footer", "header"}) {
        auto* root = popup->property(area).value<QQuickItem*>();
        if (QQuickItem* found = QmlHarness::item(root, QString::fromLatin1(name))) {
            return found;
        }
    }
    return nullptr;
}

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

class ChatExportDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QByteArray m_realHome;

private slots:
    // The panel opens in the home's documents folder: a home of the test's own.
    void init() {
        m_realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }
    void cleanup() { qputenv("HOME", m_realHome); }

    void returnSavesTheTypedNameAndReplacingAsksFirst() {
        const QString documents = QDir(m_home.path()).filePath("Documents");
        QVERIFY(QDir().mkpath(documents));
        // Listed first in the folder: the file Return used to write over.
        const QString first = QDir(documents).filePath("Aardvark notes.md");
        const QString earlier = QDir(documents).filePath("Earlier export.md");
        writeFile(first, "first");
        writeFile(earlier, "earlier");

        ScriptedAppState scripted;
        AppState& state = scripted.build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        const QString chat = scripted.sessionId();
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(state.enqueueMessageRun("Who signs?", chat, false));
        QVERIFY(waitForArgument(ended, chat));
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow(chat);
        QVERIFY(window);
        MainWindowController* controller = harness.scene().controller(0);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The panel is made on the window's first export.
        QVERIFY(!window->findChild<QObject*>("exportDialog"));
        QVERIFY(QMetaObject::invokeMethod(window, "exportChat", Q_ARG(QVariant, chat)));
        QObject* dialog = window->findChild<QObject*>("exportDialog");
        QVERIFY(dialog);
        QSignalSpy exported(controller, &MainWindowController::exportFinished);

        // Opened, with the folder's files listed (they load in the background).
        const auto openPanel = [&](int files) {
            QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, chat));
            return QTest::qWaitFor([&] {
                QQuickItem* listing = partOf(dialog, "savePanelListing");
                return dialog->property("opened").toBool() && listing &&
                       listing->property("count").toInt() == files;
            });
        };
        const auto typeName = [&](const QString& name) {
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (const QChar character : name) {
                QTest::keyClick(window, character.toLatin1());
            }
            QTest::keyClick(window, Qt::Key_Return);
        };

        // A new name, typed and confirmed with Return, in the folder the path bar shows.
        QVERIFY(openPanel(2));
        QCOMPARE(partOf(dialog, "savePanelFolder")->property("text").toString(), documents);
        QCOMPARE(partOf(dialog, "savePanelNameField")->property("text").toString(),
                 QString("Who signs-.md"));
        typeName("Memo.md");
        // The write may already have finished while the keys were delivered.
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, 30000);
        QVERIFY(exported.back().at(0).toBool());
        QVERIFY(contentsOf(QDir(documents).filePath("Memo.md")).contains("Who signs?"));
        QCOMPARE(contentsOf(first), QByteArray("first"));
        QCOMPARE(state.statusMessage(), QString("Exported chat to Memo.md"));

        // An existing name: the question comes first, and a second Return (on its Cancel)
        // keeps the file.
        QVERIFY(openPanel(3));
        typeName("Earlier export.md");
        QObject* question = dialog->findChild<QObject*>("savePanelReplaceQuestion");
        QVERIFY(question);
        QTRY_VERIFY(question->property("opened").toBool());
        QCOMPARE(partOf(question, "savePanelReplaceText")->property("text").toString(),
                 QString("\"Earlier export.md\" already exists. Do you want to replace it?"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!question->property("visible").toBool());
        QVERIFY(dialog->property("opened").toBool());
        QCOMPARE(contentsOf(earlier), QByteArray("earlier"));
        QCOMPARE(exported.count(), 1);

        // Asked again, "Replace" writes over it.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(question->property("opened").toBool());
        QVERIFY(QMetaObject::invokeMethod(partOf(question, "savePanelReplaceButton"), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 2, 30000);
        QVERIFY(contentsOf(earlier).contains("Who signs?"));
        QVERIFY(!dialog->property("visible").toBool());
        QCOMPARE(QDir(documents).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"Aardvark notes.md", "Earlier export.md", "Memo.md"}));
    }
};

VANTOREL_APP_TEST(ChatExportDialogTest)
#include "ChatExportDialogTest.moc"

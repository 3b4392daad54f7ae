// Files opened with the application: those that arrive before the first window wait and go in
// one import, in order, when a window appears; anything but a local file is dropped.
#include "KestrovaApp/shell/AppDelegate.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaEngine/storage/VectorStore.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

QUrl writeNote(const std::filesystem::path& folder, const char* name, const char* text) {
    const QString path = QString::fromStdString((folder / name).string());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return QUrl::fromLocalFile(path);
}

} // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT

private slots:
    void filesBeforeTheFirstWindowWaitAndGoInOneImport() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        AppDelegate delegate;
        const QUrl first = writeNote(fixture.folder(), "first.md", "# First\n\nIndemnity terms.\n");
        const QUrl second = writeNote(fixture.folder(), "second.txt", "Second note on notice periods.\n");

        delegate.routeURLs({});
        QVERIFY(delegate.pendingOpenURLs().isEmpty());
        delegate.routeURLs({first, QUrl("https://example.com/x.pdf")});
        delegate.routeURLs({second});
        QCOMPARE(delegate.pendingOpenURLs().size(), 3);

        QSignalSpy imports(&state, &AppState::importFinished);
        delegate.attach(&state);
        QVERIFY(delegate.pendingOpenURLs().isEmpty());
        // A second window appearing finds nothing left to import.
        delegate.attach(&state);
        QVERIFY(imports.wait(30000));
        QCOMPARE(imports.count(), 1);
        QCOMPARE(state.documentList().size(), 2u);
        QCOMPARE(state.documentList()[0].filePath, first.toLocalFile().toStdString());
        QCOMPARE(state.documentList()[1].filePath, second.toLocalFile().toStdString());
        // They join the library only: the chat selected meanwhile gets none of them.
        QVERIFY(state.selectedSession());
        QVERIFY(state.selectedSession()->documentIds.empty());
        state.waitForPendingWrites();
        for (const auto& session : state.vectorStore().fetchChatSessions()) {
            QVERIFY2(session.documentIds.empty(), session.id.c_str());
        }
    }

    void commandLineArgumentsBecomeURLs() {
        const QList<QUrl> urls = AppDelegate::urlsFromArguments(
            {"relative/a.pdf", "/cases/b.pdf", "file:///cases/c.pdf", "https://example.com/d"});
        QCOMPARE(urls,
                 (QList<QUrl>{QUrl::fromLocalFile(QDir::current().absoluteFilePath("relative/a.pdf")),
                              QUrl::fromLocalFile("/cases/b.pdf"), QUrl("file:///cases/c.pdf"),
                              QUrl("https://example.com/d")}));
    }
};

VANTOREL_APP_TEST(AppDelegateTest)
#include "AppDelegateTest.moc"

// A drop brings in local files only: what the filter keeps, and what the window's drop
// handler does with a drop of files and with one of anything else.
#include "KestrovaApp/mainwindow/DropFilter.h"
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

// One slot feeds table rows straight to DropFilter::localPaths, and the others drive
// MainWindowController over an AppState built by the fixture. Each controller settles on a session
// first, so that a drop has a chat to land in. An accepted drop returns before its import ends, so
// the slots that import attach a spy to importFinished beforehand, let the event loop run until it
// has counted, and only then read the documents and the viewer.
class DropFilterTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the slot of the same name without "_data" and calls that slot once
    // per row. The column names and types must match its QFETCH lines.
    void keepsOnlyAbsoluteLocalPaths_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("file url") << QList<QUrl>{QUrl("file:///tmp/a.pdf")} << QString()
                                  << QStringList{"/tmp/a.pdf"};
        QTest::newRow("localhost host")
            << QList<QUrl>{QUrl("file://localhost/tmp/a.pdf")} << QString() << QStringList{"/tmp/a.pdf"};
        // The file scheme alone is not enough: a host other than localhost makes it a network
        // path, which is dropped.
        QTest::newRow("remote host") << QList<QUrl>{QUrl("file://server/share/a.pdf")} << QString()
                                     << QStringList{};
        QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.com/a.pdf")} << QString()
                                     << QStringList{};
        QTest::newRow("dot segments cleaned")
            << QList<QUrl>{QUrl("file:///tmp/x/../a.pdf")} << QString() << QStringList{"/tmp/a.pdf"};
        // Lines may end in CRLF or LF. A carriage return left on would give "/tmp/a.pdf\r", and
        // the final newline must not add an empty third entry.
        QTest::newRow("text with url and path lines")
            << QList<QUrl>{} << QString("file:///tmp/a.pdf\r\n/tmp/b.txt\n")
            << QStringList{"/tmp/a.pdf", "/tmp/b.txt"};
        // The last line begins with a slash yet is refused, since two leading slashes name a
        // network share, as in the remote host row.
        QTest::newRow("prose, relative names and links in text")
            << QList<QUrl>{} << QString("see the contract\nnotes/a.md\nhttp://x.test/a\n//srv/a")
            << QStringList{};
        QTest::newRow("url and its text form once")
            << QList<QUrl>{QUrl("file:///tmp/a.pdf")} << QString("file:///tmp/a.pdf")
            << QStringList{"/tmp/a.pdf"};
    }
    void keepsOnlyAbsoluteLocalPaths() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QStringList, kept);
        QCOMPARE(DropFilter::localPaths(urls, text), kept);
    }

    void dropOfNothingLocalIsRefusedAndImportsNothing() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        QSignalSpy imports(&state, &AppState::importFinished);

        QVERIFY(!controller.handleDrop({QUrl("https://example.com/a.pdf")}, "just some text"));
        // Checked right after the drop, because an import that had started would not have finished
        // yet and the count below would still be 0.
        QVERIFY(!state.isIngesting());
        QCOMPARE(imports.count(), 0);
    }

    void dropOfAFileImportsItIntoTheWindowsChatAndShowsIt() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        MainWindowController controller(state, {});
        controller.resolveInitialWindowSession();
        const QString file = QString::fromStdString((fixture.folder() / "Engagement memo.md").string());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("# Engagement\n\nThe firm is engaged to review the supply agreement.\n");
        // Closing flushes the buffered text, so the import reads the whole file.
        out.close();
        QSignalSpy imports(&state, &AppState::importFinished);

        // One local file is enough for the drop to be accepted; the web address beside it is left
        // out, hence the single document below.
        QVERIFY(controller.handleDrop({QUrl::fromLocalFile(file), QUrl("https://example.com/x")}, {}));
        QVERIFY(imports.wait(30000));

        QCOMPARE(state.documentList().size(), 1u);
        const kestrova::Document& document = state.documentList().front();
        QCOMPARE(controller.viewState()->activeViewerDocument()->id, document.id);
        // A document shown by an import opens without a citation to jump to.
        QVERIFY(!controller.viewState()->activeCitationTarget());
        const auto session = state.session(controller.activeSessionId());
        QVERIFY(session);
        QCOMPARE(session->documentIds, std::vector<std::string>{document.id});
        QCOMPARE(controller.inputPlaceholder(), QString("Ask about Engagement memo.md..."));
    }

    // Two windows import at once, one picking two files in the open panel, the other dropping
    // one: each shows the last document of its own import, whichever import ends first.
    void eachWindowShowsWhatItsOwnImportBrought() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        MainWindowController picking(state, {});
        picking.resolveInitialWindowSession();
        MainWindowController dropping(state, {});
        dropping.resolveInitialWindowSession();
        // Writes a file into the fixture's folder and returns its URL. The QFile is closed, and so
        // flushed, when the lambda returns, before an import can read it.
        const auto write = [&](const char* name, const char* text) {
            const QString path = QString::fromStdString((fixture.folder() / name).string());
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(text);
            return QUrl::fromLocalFile(path);
        };
        const QUrl first = write("first.md", "# First\n\nIndemnity terms.\n");
        const QUrl second = write("second.txt", "Second note on notice periods.\n");
        const QUrl dropped = write("dropped.txt", "A dropped note on termination.\n");
        QSignalSpy imports(&state, &AppState::importFinished);

        picking.prepareFileImporter();
        picking.fileImporterAccepted({first, second});
        QVERIFY(dropping.handleDrop({dropped}, {}));
        // The signal comes once per import and not per file: three files in two imports give 2.
        QTRY_COMPARE_WITH_TIMEOUT(imports.count(), 2, 30000);

        // An empty viewer yields an empty string, so the comparison fails with a readable message
        // instead of dereferencing nothing.
        const auto shown = [](MainWindowController& window) {
            const auto& document = window.viewState()->activeViewerDocument();
            return document ? QString::fromStdString(document->title) : QString();
        };
        QCOMPARE(state.documentList().size(), 3u);
        QCOMPARE(shown(picking), QString("second.txt"));
        QCOMPARE(shown(dropping), QString("dropped.txt"));
    }
};

VANTOREL_APP_TEST(DropFilterTest)
#include "DropFilterTest.moc"

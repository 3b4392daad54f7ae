// The document pane over a real AppState: which viewer each file type gets, the header's
// subtitle, the raw text of a file without sections (capped, cut on a character, UTF-8 only),
// and a load for a document no longer shown publishing nothing.
#include "KestrovaApp/viewer/DocumentPaneController.h"
#include "KestrovaApp/viewer/RawTextReader.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/viewer/ViewerTestDocuments.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace vantorel;

namespace {

// The controller holds pointers to the fixture's state and to the window, so it is declared last:
// members are destroyed in reverse order, and it goes while both still exist.
struct Pane {
    test::AppStateFixture fixture;
    WindowViewState window{"session", std::nullopt};
    DocumentPaneController controller;

    Pane() {
        controller.setAppState(&fixture.build());
        controller.setWindowState(&window);
    }
    // Shows a document and waits up to ten seconds for its content. wait() counts only signals
    // emitted after it starts, so this relies on contentLoaded arriving through the event loop and
    // not from inside setActiveViewerDocument.
    bool show(const kestrova::Document& document) {
        QSignalSpy loaded(&controller, &DocumentPaneController::contentLoaded);
        window.setActiveViewerDocument(document);
        return loaded.wait(10000);
    }
};

} // namespace

class DocumentPaneControllerTest : public QObject {
    Q_OBJECT

private slots:
    void eachTypeGetsItsViewer_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<PaneViewer::Value>("viewer");
        QTest::addColumn<QString>("subtitle");
        // The subtitle has no singular form: a count of one still reads "1 pages" or "1 sections".
        QTest::newRow("pdf") << "pdf" << PaneViewer::Value::Pdf << "PDF • 1 pages • No extracted text";
        QTest::newRow("upper-case DOCX") << "DOCX" << PaneViewer::Value::Rich << "DOCX • 1 sections";
        // The type is matched in any case and shown in capitals, so Htm gets the rich viewer and
        // reads HTM.
        QTest::newRow("mixed-case Htm") << "Htm" << PaneViewer::Value::Rich << "HTM • 1 sections";
        QTest::newRow("legacy doc") << "doc" << PaneViewer::Value::Rich << "DOC • 1 sections";
        QTest::newRow("plain text") << "txt" << PaneViewer::Value::Sections << "TXT • 1 sections";
        QTest::newRow("markdown") << "md" << PaneViewer::Value::Sections << "MD • 1 sections";
    }
    void eachTypeGetsItsViewer() {
        QFETCH(QString, fileType);
        QFETCH(PaneViewer::Value, viewer);
        QFETCH(QString, subtitle);
        QTemporaryDir dir;
        Pane pane;
        QCOMPARE(pane.controller.viewer(), PaneViewer::Value::None);
        QVERIFY(pane.show(test::writeDocument(dir, "doc", fileType.toStdString(), "words")));
        QCOMPARE(pane.controller.viewer(), viewer);
        QCOMPARE(pane.controller.subtitle(), subtitle);
        QCOMPARE(pane.controller.showsViewPicker(), viewer != PaneViewer::Value::Sections);
        // Must override the viewer of the pdf and rich rows; for txt and md it changes nothing.
        pane.controller.setPreferSectionsView(true);
        QCOMPARE(pane.controller.viewer(), PaneViewer::Value::Sections);
    }

    void aFailedPreviewFallsBackToTheSectionsUntilAnotherDocument() {
        QTemporaryDir dir;
        Pane pane;
        QVERIFY(pane.show(test::writeDocument(dir, "old", "doc", "binary")));
        pane.controller.reportRichPreviewFailure();
        QCOMPARE(pane.controller.viewer(), PaneViewer::Value::Sections);
        // With the preview failed there is no second view to pick.
        QVERIFY(!pane.controller.showsViewPicker());
        // Another type with a rich viewer: a txt document would show its sections whether or not
        // the failure had been forgotten.
        QVERIFY(pane.show(test::writeDocument(dir, "new", "rtf", "{\\rtf1 x}")));
        QCOMPARE(pane.controller.viewer(), PaneViewer::Value::Rich);
    }

    void aLoadForADocumentNoLongerShownPublishesNothing() {
        QTemporaryDir dir;
        Pane pane;
        QSignalSpy loaded(&pane.controller, &DocumentPaneController::contentLoaded);
        pane.window.setActiveViewerDocument(test::writeDocument(dir, "first", "txt", "alpha"));
        QCOMPARE(pane.controller.sectionsState(), SectionsState::Value::Loading);
        // The event loop has not run since the first document was set, so its load is replaced
        // before it could be published.
        pane.window.setActiveViewerDocument(test::writeDocument(dir, "second", "txt", "bravo"));
        QVERIFY(loaded.wait(10000));
        // The second load may finish while the first is still running. Draining the pool and then
        // handling the posted events gives a late result from the first its chance to appear in
        // the count below.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(pane.controller.loadedText(), QString("bravo"));
        QCOMPARE(pane.controller.sectionsState(), SectionsState::Value::Text);
    }

    // The cap in these rows is 8 bytes, as passed to readRawText in the test.
    void rawTextIsCappedOnACharacterAndOnlyUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("under the cap") << QByteArray("abc") << QByteArray("abc") << false;
        QTest::newRow("exactly the cap") << QByteArray("abcdefgh") << QByteArray("abcdefgh") << false;
        QTest::newRow("one byte over") << QByteArray("abcdefghi") << QByteArray("abcdefgh") << true;
        // The accent takes bytes 8 and 9. Cutting at 8 would leave half of it, so the text goes
        // back to 7 bytes.
        QTest::newRow("cap inside an accent") << QByteArray("abcdefg\xc3\xa9") << QByteArray("abcdefg") << true;
        // The emoji takes bytes 7 to 10, so the cut falls back to 6.
        QTest::newRow("cap inside an emoji") << QByteArray("abcdef\xf0\x9f\x98\x80") << QByteArray("abcdef") << true;
        // The emoji takes bytes 5 to 8 and fits exactly, so only the z is lost.
        QTest::newRow("emoji ending at the cap") << QByteArray("abcd\xf0\x9f\x98\x80z") << QByteArray("abcd\xf0\x9f\x98\x80") << true;
        // A lone 0xE9 starts a sequence that never continues. The whole text is then refused,
        // "caf" included, and this does not count as truncation.
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << QByteArray() << false;
    }
    void rawTextIsCappedOnACharacterAndOnlyUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QFETCH(bool, truncated);
        QTemporaryDir dir;
        const auto document = test::writeDocument(dir, "raw", "txt", bytes);
        const RawText raw = readRawText(document.filePath, 8);
        QCOMPARE(QByteArray::fromStdString(raw.text), text);
        QCOMPARE(raw.truncated, truncated);
        // A file that cannot be found gives empty text, the same as an empty file.
        QCOMPARE(readRawText(dir.filePath("missing.txt").toStdString()).text, std::string());
    }

    void aHugeFileShowsItsFirstEightMebibytesWithANote() {
        QTemporaryDir dir;
        Pane pane;
        // Ten bytes over the cap. Each 'a' is one byte in UTF-8 and one QChar once loaded, so the
        // size in characters below can be compared with the cap in bytes.
        QVERIFY(pane.show(test::writeDocument(dir, "huge", "log",
                                              QByteArray(int(rawTextByteCap) + 10, 'a'))));
        QVERIFY(pane.controller.loadedTextTruncated());
        QCOMPARE(pane.controller.loadedText().size(), qsizetype(rawTextByteCap));
    }
};

VANTOREL_APP_TEST(DocumentPaneControllerTest)
#include "DocumentPaneControllerTest.moc"

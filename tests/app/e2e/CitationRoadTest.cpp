// The citation road through the real window: an answer citing a text PDF, a scanned PDF and a
// Word document; each citation click opens its document in the pane at the cited place with
// the passage marked, and a second click after scrolling away jumps there again.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/viewer/PdfViewerController.h"
#include "KestrovaApp/viewer/RichTextViewerController.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QDir>
#include <QPdfDocument>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace vantorel;
using test::QmlHarness;

namespace {

const char* const kTextPdf =
    "contracts-cuad-sample/BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First Amendment.pdf";
const char* const kScan = "pdf-scans-ocrmypdf/tests/resources/cardinal.pdf";
const char* const kMemo = VANTOREL_FIXTURES_DIR "/packages/memo.docx";

// On page 2 of the contract, across one of its line breaks.
const std::string kPdfSnippet =
    "Within thirty (30) days of the Methylotroph (or re-engineered Methylotroph) demonstrating "
    "such production levels of succinic acid, Bioamber will cease any further funding";
const std::string kMemoSnippet = "Drafts are due within ten business days of instruction.";

// How long a step waits for what a worker reads, opens or draws: a loaded machine running the
// sanitizer build can keep it past the default five seconds.
constexpr int kWorkerMs = 30000;

// Every page image in view has been drawn (they render on a worker).
bool pagesDrawn(QQuickWindow* window) {
    for (QQuickItem* image : QmlHarness::items(window->contentItem(), "pdfPageImage")) {
        if (image->isVisible() && image->property("status").toInt() != 1 /* Image.Ready */) {
            return false;
        }
    }
    return true;
}

bool clickButton(QQuickItem* button) {
    return button && QMetaObject::invokeMethod(button, "clicked");
}

QString pathOf(const char* relative) {
    return QString::fromStdString(test::corpusFile(relative).string());
}

const kestrova::Document& documentNamed(const AppState& state, const QString& fileName) {
    for (const auto& document : state.documentList()) {
        if (QString::fromStdString(document.filePath).endsWith(fileName)) {
            return document;
        }
    }
    qFatal("not imported: %s", qPrintable(fileName));
}

// The page the view shows a third of the way down.
int pageInView(QQuickItem* list) {
    int index = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index),
                              Q_ARG(qreal, list->width() / 2),
                              Q_ARG(qreal, list->property("contentY").toReal() + list->height() / 3));
    return index;
}

// Where the words open the passage on the page, in page points, found by the page's own text.
QRectF openingWordsGeometry(const QString& file, int page, const QString& words) {
    QPdfDocument document;
    if (document.load(file) != QPdfDocument::Error::None) {
        return {};
    }
    const int at = document.getAllText(page).text().indexOf(words);
    if (at < 0) {
        return {};
    }
    QRectF geometry;
    for (const QPolygonF& polygon : document.getSelectionAtIndex(page, at, words.size()).bounds()) {
        geometry |= polygon.boundingRect();
    }
    return geometry;
}

} // namespace

class CitationRoadTest : public QObject {
    Q_OBJECT

private slots:
    void eachCitationOpensItsPassageAndJumpsAgain() {
        test::ScriptedAppState scripted;
        AppState* state = &scripted.build();
        const QString session = scripted.sessionId();
        QVERIFY(!test::importAndWait(*state, {pathOf(kTextPdf), pathOf(kScan), kMemo}, session).isEmpty());
        QCOMPARE(state->documentList().size(), 3u);
        const kestrova::Document contract = documentNamed(*state, "First Amendment.pdf");
        const kestrova::Document scan = documentNamed(*state, "cardinal.pdf");
        const kestrova::Document memo = documentNamed(*state, "memo.docx");
        QVERIFY(scan.totalPagesOrSections >= 3);

        // The answer as a finished chat run stores it, read back by a state opened again.
        const std::vector<kestrova::CitedAnchor> citations{
            {1, contract.id, contract.title, kestrova::SemanticAnchor::page(2), kPdfSnippet},
            {2, scan.id, scan.title, kestrova::SemanticAnchor::page(3), "the third scanned page"},
            {3, memo.id, memo.title, kestrova::SemanticAnchor::heading("Timeline"), kMemoSnippet}};
        test::storeAnsweredQuestion(
            *state, session, "When does the funding stop?",
            "Funding stops within thirty days [1]; see the scan [2] and the memo [3].", citations);
        state = &scripted.build();

        QmlHarness harness(*state);
        QQuickWindow* window = harness.scene().openWindow(session);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "citationChip").size(), qsizetype(3));
        const auto chips = QmlHarness::items(window->contentItem(), "citationChip");

        // [1]: the text PDF at page 2, the passage marked where its words are.
        QVERIFY(clickButton(chips[0]));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::shownItem(window, "pdfHighlight"), kWorkerMs);
        QQuickItem* pages = QmlHarness::shownItem(window, "pdfPageList");
        QVERIFY(pages);
        auto* pdf = QmlHarness::shownItem(window, "pdfViewer")->property("controller").value<PdfViewerController*>();
        QVERIFY(pdf);
        QCOMPARE(pdf->highlightPage(), 1);
        QTRY_COMPARE(pageInView(pages), 1);
        const QRectF words = openingWordsGeometry(pathOf(kTextPdf), 1, "Within thirty (30) days");
        QVERIFY(!words.isEmpty());
        QRectF marked;
        for (const QRectF& rect : pdf->highlightRectList()) {
            marked |= rect;
        }
        QVERIFY2(marked.contains(words.center()), "the highlight covers the passage's opening words");
        // And the passage's end, on the next line of the page.
        const QRectF ending = openingWordsGeometry(pathOf(kTextPdf), 1, "cease any further funding");
        QVERIFY(marked.contains(ending.center()));
        QVERIFY(marked.height() < 60);
        QQuickItem* mark = QmlHarness::shownItem(window, "pdfHighlight");
        const QRectF markInList = mark->mapRectToItem(pages, QRectF(0, 0, mark->width(), mark->height()));
        QVERIFY(markInList.top() >= 0 && markInList.bottom() <= pages->height());
        QTRY_VERIFY_WITH_TIMEOUT(pagesDrawn(window), kWorkerMs);
        test::saveScreenshot(window, "viewer-pdf-highlight");

        // Scrolled back to the first page, the same citation jumps to its passage again.
        pages->setProperty("contentY", pages->property("originY"));
        QTRY_COMPARE(pageInView(pages), 0);
        QVERIFY(clickButton(chips[0]));
        QTRY_COMPARE(pageInView(pages), 1);
        QCOMPARE(pdf->highlightPage(), 1);

        // [2]: the scan opens at its third page; it has no text, so nothing is marked, and the
        // contract's mark does not stay behind.
        QVERIFY(clickButton(chips[1]));
        QTRY_VERIFY_WITH_TIMEOUT(pdf->source().path().endsWith("cardinal.pdf"), kWorkerMs);
        QTRY_COMPARE(pageInView(pages), 2);
        QCOMPARE(pdf->highlightPage(), -1);
        QVERIFY(!QmlHarness::shownItem(window, "pdfHighlight"));
        QTRY_VERIFY_WITH_TIMEOUT(pagesDrawn(window), kWorkerMs);
        test::saveScreenshot(window, "viewer-scan-page");

        // [3]: the memo in the formatted preview, the passage marked in its own text.
        QVERIFY(clickButton(chips[2]));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::shownItem(window, "richTextEdit"), kWorkerMs);
        QQuickItem* edit = QmlHarness::shownItem(window, "richTextEdit");
        auto* rich = QmlHarness::shownItem(window, "richTextViewer")->property("controller")
                         .value<RichTextViewerController*>();
        QVERIFY(rich);
        QSignalSpy scrolls(rich, &RichTextViewerController::scrollRequested);
        QTRY_VERIFY_WITH_TIMEOUT(rich->highlightLength() > 0, kWorkerMs);
        QTextDocument* text = edit->property("textDocument").value<QQuickTextDocument*>()->textDocument();
        QTextCursor marked3(text);
        marked3.setPosition(rich->highlightStart());
        marked3.setPosition(rich->highlightStart() + rich->highlightLength(), QTextCursor::KeepAnchor);
        QCOMPARE(marked3.selectedText(), QString::fromStdString(kMemoSnippet));
        QVERIFY(marked3.charFormat().background().color().alpha() > 0);
        // The delayed scroll may already have come while the mark was awaited.
        QTRY_COMPARE(scrolls.size(), 1);
        test::saveScreenshot(window, "viewer-docx-highlight");

        // Clicked again, the passage is marked again and scrolled to again.
        QVERIFY(clickButton(chips[2]));
        QTRY_COMPARE(scrolls.size(), 2);
        QCOMPARE(scrolls.last().first().toInt(), rich->highlightStart());

        // The header's chip opens the passage once more; its clear button takes the mark away.
        QVERIFY(clickButton(QmlHarness::shownItem(window, "headerCitationPill")));
        QTRY_COMPARE(scrolls.size(), 3);
        QVERIFY(clickButton(QmlHarness::shownItem(window, "clearCitationButton")));
        QTRY_COMPARE(rich->highlightLength(), 0);
        QVERIFY(!QmlHarness::shownItem(window, "headerCitationPill"));

        // The same citation on the memo's indexed sections marks and shows its card.
        QVERIFY(clickButton(chips[2]));
        QVERIFY(clickButton(QmlHarness::shownItem(window, "viewPickerSecond")));
        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::shownItem(window, "citedSectionCard"), kWorkerMs);
        test::saveScreenshot(window, "viewer-sections");
    }
};

VANTOREL_APP_TEST(CitationRoadTest)
#include "CitationRoadTest.moc"

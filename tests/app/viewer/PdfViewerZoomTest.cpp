// The PDF viewer's zoom over a real contract from the corpus, in the real QML: Ctrl+plus,
// Ctrl+minus, Ctrl+wheel and the zoom buttons step within 25 % to 400 %, Ctrl+0 returns to the
// pane's width, the mark of the cited passage is drawn over the passage at every zoom, and a
// citation clicked at a zoom brings the passage into view.
#include "KestrovaApp/viewer/PdfViewerController.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/viewer/ViewerTestDocuments.h"
#include "tests/app/viewer/ViewerWindow.h"

#include <QPdfDocument>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

using namespace vantorel;
using test::QmlHarness;
using test::ViewerWindow;

namespace {

const char* const kContract =
    "contracts-cuad-sample/BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First Amendment.pdf";
// On page 2, across a line break of the page's text.
const std::string kPassage =
    "Within thirty (30) days of the Methylotroph (or re-engineered Methylotroph) demonstrating "
    "such production levels of succinic acid, Bioamber will cease any further funding";
const char* const kScan = "pdf-scans-ocrmypdf/tests/resources/cardinal.pdf";
const QString kOpeningWords = QStringLiteral("Within thirty (30) days");
constexpr int kDrawnMs = 30000;

QString pathOf() { return QString::fromStdString(test::corpusFile(kContract).string()); }

// Where the passage's opening words stand on page 2, in page points, by the page's own text.
QRectF openingWords() {
    QPdfDocument document;
    if (document.load(pathOf()) != QPdfDocument::Error::None) {
        return {};
    }
    const int at = document.getAllText(1).text().indexOf(kOpeningWords);
    QRectF geometry;
    for (const QPolygonF& polygon :
         document.getSelectionAtIndex(1, at, kOpeningWords.size()).bounds()) {
        geometry |= polygon.boundingRect();
    }
    return geometry;
}

struct Pdf : ViewerWindow {
    Pdf() : ViewerWindow(QSize(500, 700)) {
        viewState.setActiveViewerDocument(test::documentAt(pathOf(), "contract", "pdf"));
    }
    QQuickItem* list() const { return find("pdfPageList"); }
    double zoom() const { return item()->property("shownZoom").toDouble(); }
    bool fitsWidth() const { return item()->property("fitsWidth").toBool(); }
    PdfViewerController* controller() const {
        return item()->property("controller").value<PdfViewerController*>();
    }
    void cite() {
        viewState.clickCitation(kestrova::SemanticAnchor::page(2), std::nullopt, kPassage, state);
    }
    void key(Qt::Key key) { QTest::keyClick(&window, key, Qt::ControlModifier); }
    void wheel(int notches, Qt::KeyboardModifiers modifiers) {
        const QPointF at = list()->mapToScene(QPointF(list()->width() / 2, list()->height() / 2));
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &event);
    }
    // The page item of that index while it exists.
    QQuickItem* page(int index) const {
        for (QQuickItem* page : QmlHarness::items(list(), "pdfPage")) {
            if (page->property("index").toInt() == index) {
                return page;
            }
        }
        return nullptr;
    }
    // The mark's first rectangle, in the window.
    QRectF mark() const {
        const auto marks = QmlHarness::items(list(), "pdfHighlight");
        return marks.isEmpty() ? QRectF() : ViewerWindow::sceneRect(marks.front());
    }
    // The opening words' place on the drawn page, in the window.
    QRectF wordsShown() const {
        QQuickItem* second = page(1);
        if (!second) {
            return {};
        }
        const double scale = second->width() / controller()->pagePointSize(1).width();
        const QRectF words = openingWords();
        return QRectF(second->mapToScene(words.topLeft() * scale), words.size() * scale);
    }
    bool pageDrawnAtItsSize(int index) const {
        QQuickItem* shown = page(index);
        QQuickItem* image = shown ? QmlHarness::item(shown, "pdfPageImage") : nullptr;
        return image && image->property("status").toInt() == 1 /* Image.Ready */ &&
               qAbs(image->implicitWidth() - shown->width()) < 1;
    }
};

} // namespace

class PdfViewerZoomTest : public QObject {
    Q_OBJECT

private slots:
    void keysWheelAndButtonsStepWithinTheBounds() {
        Pdf pdf;
        QVERIFY(QTest::qWaitForWindowExposed(&pdf.window));
        QVERIFY(pdf.open("PdfViewer.qml"));
        QTRY_VERIFY_WITH_TIMEOUT(pdf.page(0), kDrawnMs);
        // The wheel alone scrolls and leaves the zoom.
        const double fitted = pdf.zoom();
        pdf.wheel(-3, Qt::NoModifier);
        QTRY_VERIFY(pdf.list()->property("contentY").toReal() > pdf.list()->property("originY").toReal());
        QCOMPARE(pdf.zoom(), fitted);
        pdf.list()->setProperty("contentY", pdf.list()->property("originY"));
        // A click on a page gives the viewer the keys.
        test::clickAtCentre(&pdf.window, pdf.page(0));
        QTRY_VERIFY(pdf.item()->hasActiveFocus());
        const double fit = pdf.zoom();
        QVERIFY(pdf.fitsWidth());
        QVERIFY(qAbs(pdf.page(0)->width() - pdf.list()->width()) < 1);

        // Up to the top bound by keys, and no further.
        double last = fit;
        for (int i = 0; i < 30; ++i) {
            pdf.key(i % 2 ? Qt::Key_Plus : Qt::Key_Equal);
            QVERIFY(pdf.zoom() >= last);
            last = pdf.zoom();
        }
        QCOMPARE(pdf.zoom(), 4.0);
        QVERIFY(!QmlHarness::item(pdf.item(), "pdfZoomIn")->isEnabled());
        QVERIFY(qAbs(pdf.page(0)->width() - 4.0 * pdf.controller()->pagePointSize(0).width()) < 1);

        // Down to the bottom bound by the wheel with Ctrl held, a step a notch.
        for (int i = 0; i < 30; ++i) {
            pdf.wheel(-1, Qt::ControlModifier);
        }
        QCOMPARE(pdf.zoom(), 0.25);
        QVERIFY(!QmlHarness::item(pdf.item(), "pdfZoomOut")->isEnabled());

        // A step up from the bottom, by the key and by the button.
        pdf.key(Qt::Key_Plus);
        QCOMPARE(pdf.zoom(), 0.33);
        QVERIFY(QMetaObject::invokeMethod(QmlHarness::item(pdf.item(), "pdfZoomIn"), "clicked"));
        QCOMPARE(pdf.zoom(), 0.5);
        pdf.key(Qt::Key_Minus);
        QCOMPARE(pdf.zoom(), 0.33);

        // Back to the width.
        pdf.key(Qt::Key_0);
        QVERIFY(pdf.fitsWidth());
        QCOMPARE(pdf.zoom(), fit);
        // The fit follows the pane's width.
        pdf.item()->setWidth(420);
        QTRY_VERIFY(qAbs(pdf.page(0)->width() - pdf.list()->width()) < 1);

        // Another file opens at the width, whatever the zoom of the one before.
        pdf.key(Qt::Key_Plus);
        QVERIFY(!pdf.fitsWidth());
        pdf.viewState.setActiveViewerDocument(test::documentAt(
            QString::fromStdString(test::corpusFile(kScan).string()), "scan", "pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(pdf.controller()->source().toLocalFile().endsWith("cardinal.pdf"), kDrawnMs);
        QVERIFY(pdf.fitsWidth());
    }

    void theMarkStaysOverThePassageAndAJumpAtAZoomShowsIt() {
        Pdf pdf;
        QVERIFY(QTest::qWaitForWindowExposed(&pdf.window));
        QVERIFY(openingWords().isValid());
        pdf.cite();
        QVERIFY(pdf.open("PdfViewer.qml"));
        QTRY_VERIFY_WITH_TIMEOUT(pdf.mark().isValid(), kDrawnMs);
        pdf.item()->forceActiveFocus();
        const QRectF listRect = ViewerWindow::sceneRect(pdf.list());

        // At the width, then zoomed in and out: the mark covers the opening words' place on
        // the drawn page, and grows and shrinks with the page.
        QList<double> zooms;
        for (const Qt::Key key : {Qt::Key_unknown, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus,
                                  Qt::Key_0, Qt::Key_Minus, Qt::Key_Minus}) {
            if (key != Qt::Key_unknown) {
                pdf.key(key);
            }
            QTRY_VERIFY_WITH_TIMEOUT(pdf.page(1) && pdf.mark().isValid(), kDrawnMs);
            const QRectF mark = pdf.mark();
            const QRectF words = pdf.wordsShown();
            QVERIFY2(mark.contains(words.center()) && mark.left() <= words.left() + 1 &&
                         mark.top() <= words.top() + 1,
                     qPrintable(QStringLiteral("zoom %1: mark %2,%3 %4x%5, words %6,%7")
                                    .arg(pdf.zoom())
                                    .arg(mark.x()).arg(mark.y()).arg(mark.width()).arg(mark.height())
                                    .arg(words.x()).arg(words.y())));
            QVERIFY(qAbs(mark.height() - words.height()) < 0.5 * words.height() + 3);
            zooms << pdf.zoom();
        }
        QVERIFY(zooms[3] > zooms[0]);
        QVERIFY(zooms[6] < zooms[0]);

        // At 200 %, scrolled away to the first page's top left, a click on the same citation
        // brings the passage into the view, across as well as down.
        pdf.item()->setProperty("fitsWidth", false);
        pdf.item()->setProperty("zoom", 2.0);
        pdf.list()->setProperty("contentY", pdf.list()->property("originY"));
        pdf.list()->setProperty("contentX", pdf.list()->property("contentWidth").toReal() - pdf.list()->width());
        QVERIFY(pdf.list()->property("contentWidth").toReal() > pdf.list()->width() * 1.5);
        QVERIFY(pdf.nextFrame());
        pdf.cite();
        QTRY_VERIFY_WITH_TIMEOUT(pdf.page(1) && listRect.contains(pdf.wordsShown()), kDrawnMs);
        QVERIFY(pdf.mark().contains(pdf.wordsShown().center()));
        QTRY_VERIFY_WITH_TIMEOUT(pdf.pageDrawnAtItsSize(1), kDrawnMs);
    }
};

VANTOREL_APP_TEST(PdfViewerZoomTest)
#include "PdfViewerZoomTest.moc"

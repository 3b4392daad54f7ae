// The PDF viewer's pages over a real contract from the corpus, in the real QML: every page is
// drawn at the pane's width, at the narrowest pane and wider, after the pane is resized, and
// when the same pages are shown again at a width they were drawn at before (Qt's image cache
// then answers at once).
#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/viewer/ViewerTestDocuments.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace vantorel;
using test::QmlHarness;

namespace {

const char* const kContract =
    "contracts-cuad-sample/BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First Amendment.pdf";
constexpr int kContractPages = 3;
// Pages render on a worker, which a loaded machine running the sanitizer build can keep past
// the default five seconds.
constexpr int kDrawnMs = 30000;

struct Pane {
    test::AppStateFixture fixture;
    AppState& state = fixture.build();
    QmlHarness harness{state};
    WindowViewState viewState{"session", std::nullopt};
    QQuickWindow window;
    std::unique_ptr<QObject> viewer;

    Pane() {
        viewState.setActiveViewerDocument(test::documentAt(
            QString::fromStdString(test::corpusFile(kContract).string()), "contract", "pdf"));
        window.resize(600, 900);
        window.show();
    }
    // A viewer made anew, as when the pane opens the file again.
    QQuickItem* open(int width) {
        viewer.reset(harness.create("PdfViewer.qml", {{"windowState", QVariant::fromValue(&viewState)}},
                                    window.contentItem()));
        auto* item = qobject_cast<QQuickItem*>(viewer.get());
        if (item) {
            item->setSize(QSizeF(width, 800));
        }
        return item;
    }
    QQuickItem* item() const { return qobject_cast<QQuickItem*>(viewer.get()); }

    // Every page is loaded, at the width it has now.
    bool pagesDrawn() const {
        const auto images = QmlHarness::items(item(), "pdfPageImage");
        if (images.size() != kContractPages) {
            return false;
        }
        for (QQuickItem* image : images) {
            if (image->property("status").toInt() != 1 /* Image.Ready */ ||
                qAbs(image->implicitWidth() - image->width()) >= 1) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

class PdfViewerPagesTest : public QObject {
    Q_OBJECT

private slots:
    void pagesAreDrawnAtEveryWidthAndAgain_data() {
        QTest::addColumn<QList<int>>("widths"); // opened at the first, then resized to the others
        QTest::addColumn<bool>("dragged");      // resized on before the pages have loaded
        QTest::newRow("380, the narrowest pane") << QList<int>{380} << false;
        QTest::newRow("390") << QList<int>{390} << false;
        QTest::newRow("400, the pane's first width") << QList<int>{400} << false;
        QTest::newRow("520") << QList<int>{520} << false;
        QTest::newRow("400 narrowed to 380") << QList<int>{400, 380} << false;
        QTest::newRow("380 widened to 520 and back") << QList<int>{380, 520, 380} << false;
        QTest::newRow("a drag, a pixel at a time") << QList<int>{400, 399, 398, 397, 396, 397} << true;
    }
    void pagesAreDrawnAtEveryWidthAndAgain() {
        QFETCH(QList<int>, widths);
        QFETCH(bool, dragged);
        Pane pane;
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        QVERIFY(pane.open(widths.front()));
        if (!dragged) {
            QTRY_VERIFY_WITH_TIMEOUT(pane.pagesDrawn(), kDrawnMs);
        }
        for (const int width : widths.mid(1)) {
            pane.item()->setWidth(width);
            if (dragged) {
                QCoreApplication::processEvents();
            } else {
                QTRY_VERIFY2_WITH_TIMEOUT(pane.pagesDrawn(),
                                          qPrintable(QStringLiteral("resized to %1").arg(width)),
                                          kDrawnMs);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(pane.pagesDrawn(), kDrawnMs);
        // The same file shown again at the last width: its pages were drawn at that size before.
        QVERIFY(pane.open(widths.back()));
        QTRY_VERIFY2_WITH_TIMEOUT(pane.pagesDrawn(), "shown again", kDrawnMs);
    }
};

VANTOREL_APP_TEST(PdfViewerPagesTest)
#include "PdfViewerPagesTest.moc"

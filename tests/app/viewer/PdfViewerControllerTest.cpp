// The PDF viewer's jumps over a real contract from the corpus: where each kind of anchor goes and
// what it marks, that every click jumps again while a mere redraw does not, that a page past the
// end takes the old mark away, and that a heading search counts only while its click is current.
#include "KestrovaApp/viewer/PdfViewerController.h"
#include "KestrovaApp/viewer/PdfWorkers.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/viewer/ViewerTestDocuments.h"
#include "KestrovaEngine/platform/SecurityScope.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace vantorel;
using Anchor = kestrova::SemanticAnchor;

namespace {

const char* const kContract =
    "contracts-cuad-sample/BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First Amendment.pdf";
const char* const kScan = "pdf-scans-ocrmypdf/tests/resources/cardinal.pdf";
// On page 2, across a line break of the page's text.
const std::string kPageTwoPassage =
    "Within thirty (30) days of the Methylotroph (or re-engineered Methylotroph) demonstrating "
    "such production levels of succinic acid, Bioamber will cease any further funding";

struct Viewer {
    test::AppStateFixture fixture;
    AppState& state = fixture.build();
    WindowViewState window{"session", std::nullopt};
    PdfViewerController controller;

    // The contract shown; with `waitForFile`, once it is open.
    explicit Viewer(bool waitForFile = true) {
        window.setActiveViewerDocument(test::documentAt(
            QString::fromStdString(test::corpusFile(kContract).string()), "contract", "pdf"));
        QSignalSpy opened(&controller, &PdfViewerController::fileOpened);
        controller.setWindowState(&window);
        if (waitForFile && !opened.wait(10000)) {
            qWarning("the contract did not open");
        }
    }
    void cite(const Anchor& anchor, const std::optional<std::string>& snippet) {
        window.clickCitation(anchor, std::nullopt, snippet, state);
        settle();
    }
    // The controller acts once on what one turn of the event loop changed.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
};

// Keeps every PDF worker busy until released, so an opening started meanwhile is still on its way
// when the test moves on.
class PdfWorkersHeld {
public:
    PdfWorkersHeld() : m_threads(pdfWorkers().maxThreadCount()) {
        for (int i = 0; i < m_threads; ++i) {
            pdfWorkers().start([this] { m_gate.acquire(); });
        }
    }
    ~PdfWorkersHeld() {
        release();
        pdfWorkers().waitForDone();
    }
    void release() {
        if (!m_released) {
            m_released = true;
            m_gate.release(m_threads);
        }
    }

private:
    QSemaphore m_gate;
    const int m_threads;
    bool m_released = false;
};

} // namespace

Q_DECLARE_METATYPE(Anchor)
Q_DECLARE_METATYPE(std::optional<std::string>)

class PdfViewerControllerTest : public QObject {
    Q_OBJECT

private slots:
    void aPageAnchorGoesToItsPageAndMarksThePassageThere_data() {
        QTest::addColumn<Anchor>("anchor");
        QTest::addColumn<std::optional<std::string>>("snippet");
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("fraction"); // -1: below the top, at the passage
        QTest::addColumn<bool>("marked");
        QTest::newRow("passage on its page") << Anchor::page(2) << std::optional(kPageTwoPassage) << 1 << -1.0 << true;
        QTest::newRow("page 0 is the first page") << Anchor::page(0) << std::optional<std::string>() << 0 << 0.0 << false;
        QTest::newRow("passage only on another page") << Anchor::page(1) << std::optional(kPageTwoPassage) << 0 << 0.0 << false;
        QTest::newRow("box: its top comes to the top")
            << Anchor::page(3, kestrova::SemanticAnchor::NormalizedRect{0.1, 0.0, 0.5, 0.2})
            << std::optional<std::string>() << 2 << 0.8 << false;
        QTest::newRow("a snippet without words") << Anchor::page(2) << std::optional<std::string>("  ") << 1 << 0.0 << false;
    }
    void aPageAnchorGoesToItsPageAndMarksThePassageThere() {
        QFETCH(Anchor, anchor);
        QFETCH(std::optional<std::string>, snippet);
        QFETCH(int, page);
        QFETCH(double, fraction);
        QFETCH(bool, marked);
        Viewer viewer;
        QCOMPARE(viewer.controller.pageCount(), 3);
        viewer.cite(anchor, snippet);
        QCOMPARE(viewer.controller.jumpSerial(), 1);
        QCOMPARE(viewer.controller.jumpPage(), page);
        QCOMPARE(viewer.controller.highlightPage(), marked ? page : -1);
        if (fraction >= 0) {
            QVERIFY(qAbs(viewer.controller.jumpFraction() - fraction) < 1e-9);
        } else {
            QVERIFY(viewer.controller.jumpFraction() > 0.1);
            const double top = viewer.controller.highlightRectList().front().top() /
                               viewer.controller.pagePointSize(page).height();
            QVERIFY(viewer.controller.jumpFraction() < top);
        }
    }

    void everyClickJumpsAgainAndARedrawDoesNot() {
        Viewer viewer;
        viewer.cite(Anchor::page(2), kPageTwoPassage);
        QCOMPARE(viewer.controller.jumpSerial(), 1);
        viewer.cite(Anchor::page(2), kPageTwoPassage);
        QCOMPARE(viewer.controller.jumpSerial(), 2);
        QCOMPARE(viewer.controller.highlightPage(), 1);
        // The same record again (as after a renewed bookmark) changes nothing.
        viewer.window.setActiveViewerDocument(viewer.window.activeViewerDocument());
        viewer.settle();
        QCOMPARE(viewer.controller.jumpSerial(), 2);
    }

    void aPagePastTheEndTakesTheOldMarkAway() {
        Viewer viewer;
        viewer.cite(Anchor::page(2), kPageTwoPassage);
        QCOMPARE(viewer.controller.highlightPage(), 1);
        viewer.cite(Anchor::page(9), kPageTwoPassage);
        QCOMPARE(viewer.controller.highlightPage(), -1);
        QCOMPARE(viewer.controller.jumpSerial(), 1); // nowhere to go
        QCOMPARE(viewer.controller.jumpPage(), 1);
    }

    void clearingTheTargetTakesTheMarkAwayAndTheSameClickMarksAgain() {
        Viewer viewer;
        viewer.cite(Anchor::page(2), kPageTwoPassage);
        viewer.window.clearCitation();
        viewer.settle();
        QCOMPARE(viewer.controller.highlightPage(), -1);
        viewer.cite(Anchor::page(2), kPageTwoPassage);
        QCOMPARE(viewer.controller.highlightPage(), 1);
    }

    void aHeadingIsSearchedOnAWorker() {
        Viewer viewer;
        QSignalSpy finished(&viewer.controller, &PdfViewerController::headingSearchFinished);
        viewer.cite(Anchor::heading("Amendment To the Development Agreement"), std::nullopt);
        QCOMPARE(viewer.controller.jumpSerial(), 0);
        QVERIFY(finished.wait(10000));
        QCOMPARE(viewer.controller.highlightPage(), 1);
        QCOMPARE(viewer.controller.jumpPage(), 1);
        QCOMPARE(viewer.controller.jumpSerial(), 1);
    }

    void aHeadingSearchOvertakenByAnotherClickIsDropped() {
        Viewer viewer;
        QSignalSpy finished(&viewer.controller, &PdfViewerController::headingSearchFinished);
        viewer.cite(Anchor::heading("Amendment To the Development Agreement"), std::nullopt);
        viewer.cite(Anchor::page(3), std::nullopt);
        QVERIFY(finished.wait(10000));
        QCOMPARE(viewer.controller.highlightPage(), -1);
        QCOMPARE(viewer.controller.jumpPage(), 2);
        QCOMPARE(viewer.controller.jumpSerial(), 1);
    }

    // The file opens on a worker: the window goes on meanwhile, and a citation clicked then
    // jumps once the file is open.
    void aCitationClickedWhileTheFileOpensJumpsOnceItIsOpen() {
        // Unheld, a loaded machine's worker could open the file before the click, and the
        // click's turn of the event loop would then already jump.
        PdfWorkersHeld held;
        Viewer viewer(false);
        QSignalSpy opened(&viewer.controller, &PdfViewerController::fileOpened);
        QCOMPARE(viewer.controller.pageCount(), 0);
        viewer.cite(Anchor::page(2), kPageTwoPassage);
        QCOMPARE(viewer.controller.jumpSerial(), 0);
        held.release();
        QVERIFY(opened.wait(10000));
        QCOMPARE(viewer.controller.pageCount(), 3);
        QVERIFY(viewer.controller.source().isLocalFile());
        QCOMPARE(viewer.controller.jumpSerial(), 1);
        QCOMPARE(viewer.controller.jumpPage(), 1);
        QCOMPARE(viewer.controller.highlightPage(), 1);
    }

    void aFileNoLongerShownWhenItOpensIsDropped() {
        PdfWorkersHeld held;
        Viewer viewer(false);
        QSignalSpy opened(&viewer.controller, &PdfViewerController::fileOpened);
        QSignalSpy sources(&viewer.controller, &PdfViewerController::sourceChanged);
        viewer.window.setActiveViewerDocument(test::documentAt(
            QString::fromStdString(test::corpusFile(kScan).string()), "scan", "pdf"));
        viewer.settle();
        held.release();
        QVERIFY(opened.wait(10000));
        pdfWorkers().waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(viewer.controller.pageCount(), 4);
        QVERIFY(viewer.controller.source().toLocalFile().endsWith("cardinal.pdf"));
        QCOMPARE(sources.size(), 2); // the contract let go, the scan shown
    }

    void theFileIsHeldWhileShownAndLetGoOnce() {
        Viewer viewer;
        const auto before = kestrova::SecurityScope::openAccessCount();
        auto second = std::make_unique<PdfViewerController>();
        second->setWindowState(&viewer.window);
        QCOMPARE(kestrova::SecurityScope::openAccessCount(), before + 1);
        QTRY_COMPARE(second->pageCount(), 3);
        // Another record of the same file: its access ends at once and the open file stays.
        auto copy = *viewer.window.activeViewerDocument();
        copy.id = "copy";
        viewer.window.setActiveViewerDocument(copy);
        viewer.settle();
        QCOMPARE(kestrova::SecurityScope::openAccessCount(), before + 1);
        QCOMPARE(second->pageCount(), 3);
        second.reset();
        QCOMPARE(kestrova::SecurityScope::openAccessCount(), before);
        viewer.window.setActiveViewerDocument(std::nullopt);
        viewer.settle();
        QCOMPARE(kestrova::SecurityScope::openAccessCount(), before - 1);
    }
};

VANTOREL_APP_TEST(PdfViewerControllerTest)
#include "PdfViewerControllerTest.moc"

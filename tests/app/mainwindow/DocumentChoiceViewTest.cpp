// The chat pane's document choice as the user sees it: the attached-documents bar with its
// chips, the popover that "Add / Select Docs" opens and closes, and the empty chat's
// placeholder, all following one toggle at once.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace vantorel;
using test::clickAtCentre;
using test::QmlHarness;
using test::saveScreenshot;
using test::shownTexts;

namespace {

// One chat window over a fresh library.
struct Window {
    Window() : harness(scripted.build()) {
        window = harness.scene().openWindow({});
        controller = window ? harness.scene().controller(0) : nullptr;
    }
    // Two contracts and a four-page PDF into the library and the window's chat.
    bool importThreeDocuments() {
        QStringList paths;
        for (const std::string& file :
             {std::string(test::corpus::jointFiling), std::string(test::corpus::maintenanceAgreement),
              std::string("pdf-pypdf-samples/004-pdflatex-4-pages/pdflatex-4-pages.pdf")}) {
            paths.append(QString::fromStdString(test::corpusFile(file).string()));
        }
        return !test::importAndWait(scripted.state(), paths).isEmpty();
    }
    test::ScriptedAppState scripted;
    QmlHarness harness;
    QQuickWindow* window = nullptr;
    MainWindowController* controller = nullptr;
};

} // namespace

class DocumentChoiceViewTest : public QObject {
    Q_OBJECT

private slots:
    void barPopoverAndPlaceholderFollowOneToggle() {
        Window w;
        QVERIFY(w.window);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        AppState& state = w.scripted.state();
        QQuickWindow* window = w.window;
        MainWindowController* controller = w.controller;
        QVERIFY(w.importThreeDocuments());
        state.setDocuments({}, controller->activeSessionIdText());

        QTRY_VERIFY(QmlHarness::isShown(QmlHarness::item(window, "noneAttached")));
        QVERIFY(QmlHarness::isShown(QmlHarness::item(window, "focusedChatCard")));
        QVERIFY(QmlHarness::isShown(QmlHarness::item(window, "pickList")));
        QCOMPARE(shownTexts(window, "includeAllButton"), QStringList{"Include All (3)"});
        saveScreenshot(window, "docbar-empty");

        // "Add / Select Docs" opens the popover; a row attaches its document.
        QQuickItem* add = QmlHarness::item(window, "addDocsButton");
        clickAtCentre(window, add);
        QObject* popover = window->findChild<QObject*>("docSelectorPopover");
        QVERIFY(popover);
        QTRY_VERIFY(popover->property("opened").toBool());
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "uncheckedMark").size(), qsizetype(3));
        clickAtCentre(window, QmlHarness::items(window->contentItem(), "uncheckedMark").at(2));
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "checkedMark").size(), qsizetype(1));
        QCOMPARE(state.documentsFor(controller->activeSessionId()).size(), std::size_t(1));
        QTRY_COMPARE(shownTexts(window, "readyText"),
                     QStringList{"Ready to chat about 1 selected document"});
        QVERIFY(!QmlHarness::isShown(QmlHarness::item(window, "noneAttached")));
        QVERIFY(popover->property("opened").toBool());
        saveScreenshot(window, "docbar-popover");

        // Pressing the button again closes it.
        clickAtCentre(window, add);
        QTRY_VERIFY(!popover->property("visible").toBool());
        QVERIFY(!controller->documentChoice()->isShowingDocSelectorPopover());

        controller->documentChoice()->attachAll();
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "chipTitle").size(), qsizetype(3));
        QTRY_COMPARE(shownTexts(window, "readyText"),
                     QStringList{"Ready to chat about 3 selected documents"});
        saveScreenshot(window, "docbar");
        // The corpus's long file names are cut to one line of at most 140 points.
        // (The list's delegates are not in row order among its children.)
        bool anyCut = false;
        for (QQuickItem* title : QmlHarness::items(window->contentItem(), "chipTitle")) {
            QVERIFY(title->width() <= 140);
            QCOMPARE(title->property("lineCount").toInt(), 1);
            anyCut = anyCut || title->property("truncated").toBool();
        }
        QVERIFY(anyCut);

        // A chip's cross detaches its document and the input's placeholder counts again.
        const QString placeholder = controller->inputPlaceholder();
        // The first chip in sight: the list's delegates are not in row order among its children.
        QList<QQuickItem*> removeButtons =
            QmlHarness::items(window->contentItem(), "chipRemoveButton");
        std::sort(removeButtons.begin(), removeButtons.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
        });
        clickAtCentre(window, removeButtons.at(0));
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "chipTitle").size(), qsizetype(2));
        QVERIFY(controller->inputPlaceholder() != placeholder);
        QCOMPARE(controller->inputPlaceholder(), QString("Ask a question across 2 selected files..."));
    }

    // A toggle changes one row: the chips and popover rows of the other documents stay the
    // items they were (an import of many files would otherwise build every row again per file).
    void otherRowsKeepTheirItemsWhenOneDocumentChanges() {
        Window w;
        QVERIFY(w.window);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        AppState& state = w.scripted.state();
        QQuickWindow* window = w.window;
        MainWindowController* controller = w.controller;
        QVERIFY(w.importThreeDocuments());
        controller->documentChoice()->attachAll();
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "chipTitle").size(), qsizetype(3));
        const QList<QQuickItem*> chips = QmlHarness::items(window->contentItem(), "chipTitle");

        // The first chip in sight: the list's delegates are not in row order among its children.
        QList<QQuickItem*> removeButtons =
            QmlHarness::items(window->contentItem(), "chipRemoveButton");
        std::sort(removeButtons.begin(), removeButtons.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
        });
        clickAtCentre(window, removeButtons.at(0));
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "chipTitle").size(), qsizetype(2));
        QCOMPARE(QmlHarness::items(window->contentItem(), "chipTitle"), chips.mid(1));

        // The popover's rows: a toggle turns one mark in place, the rows stay.
        controller->documentChoice()->detachAll();
        clickAtCentre(window, QmlHarness::item(window, "addDocsButton"));
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "uncheckedMark").size(), qsizetype(3));
        const QList<QQuickItem*> marks = QmlHarness::items(window->contentItem(), "uncheckedMark");
        clickAtCentre(window, marks.at(1));
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "checkedMark"),
                     QList<QQuickItem*>{marks.at(1)});
        QCOMPARE(QmlHarness::items(window->contentItem(), "uncheckedMark"),
                 (QList<QQuickItem*>{marks.at(0), marks.at(2)}));
    }

    void uploadFromThePopoverAttachesToTheChat() {
        Window w;
        QVERIFY(w.window);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        AppState& state = w.scripted.state();
        QQuickWindow* window = w.window;
        MainWindowController* controller = w.controller;
        const std::string session = controller->activeSessionId();

        // A Matter without documents: only the upload button and the "No files" line.
        clickAtCentre(window, QmlHarness::item(window, "addDocsButton"));
        QObject* popover = window->findChild<QObject*>("docSelectorPopover");
        QTRY_VERIFY(popover->property("opened").toBool());
        QCOMPARE(shownTexts(window, "noFilesText"),
                 QStringList{"No files in 'General Workspace' yet. Upload a PDF, Word, Excel, "
                             "PowerPoint, or Markdown file below."});
        QVERIFY(!QmlHarness::isShown(QmlHarness::item(window, "attachAllButton")));
        QVERIFY(!QmlHarness::isShown(QmlHarness::item(window, "pickList")));

        clickAtCentre(window, QmlHarness::item(window, "popoverUploadButton"));
        QTRY_VERIFY(!popover->property("visible").toBool());
        QObject* picker = window->findChild<QObject*>("filePicker");
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("visible").toBool());
        QMetaObject::invokeMethod(picker, "close");

        // The chosen files go to the chat the upload was started from.
        QSignalSpy finished(&state, &AppState::importFinished);
        controller->fileImporterAccepted(
            {QUrl::fromLocalFile(QString::fromStdString(test::corpusFile(test::corpus::jointFiling).string()))});
        QVERIFY(finished.wait(120000));
        QCOMPARE(state.documentsFor(session).size(), std::size_t(1));
        QTRY_COMPARE(QmlHarness::items(window->contentItem(), "chipTitle").size(), qsizetype(1));
    }
};

VANTOREL_APP_TEST(DocumentChoiceViewTest)
#include "DocumentChoiceViewTest.moc"

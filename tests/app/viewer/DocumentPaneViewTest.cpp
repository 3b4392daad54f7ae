// The document pane as it is laid out in a window: the header keeps the title its room and
// every control inside the pane's margin at every width the pane takes, and the sections list
// brings the cited card into view the first time it is shown, wherever the card lies.
#include "KestrovaApp/state/RecordValues.h"
#include "KestrovaApp/viewer/DocumentPaneController.h"
#include "KestrovaEngine/storage/VectorStore.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/app/viewer/ViewerTestDocuments.h"
#include "tests/app/viewer/ViewerWindow.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

using namespace vantorel;
using test::ViewerWindow;

namespace {

const char* const kLongTitle =
    "BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First Amendment.pdf";

const char* const kContract =
    "contracts-cuad-sample/BIOAMBERINC_04_10_2013-EX-10.34-DEVELOPMENT AGREEMENT - First Amendment.pdf";

// Items a user acts on: buttons, what Tab reaches, and text that can be selected.
bool isInteractive(QQuickItem* item) {
    return item->inherits("QQuickAbstractButton") || item->activeFocusOnTab() ||
           item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

// Each shown interactive item under `root` without an accessible name or role.
QStringList unnamedControls(QQuickItem* root) {
    QStringList unnamed;
    if (!root || !root->isVisible()) {
        return unnamed;
    }
    if (isInteractive(root)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(root);
        if (!face || face->text(QAccessible::Name).trimmed().isEmpty() ||
            face->role() == QAccessible::NoRole || face->role() == QAccessible::Client) {
            unnamed << QString::fromLatin1(root->metaObject()->className()) + " " + root->objectName();
        }
    }
    for (QQuickItem* child : root->childItems()) {
        unnamed += unnamedControls(child);
    }
    return unnamed;
}

QString describe(const QRectF& rect) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class DocumentPaneViewTest : public QObject {
    Q_OBJECT

private slots:
    void headerKeepsTheTitleAndItsControlsInside_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("heading"); // the cited place's title; empty for no citation
        QTest::newRow("narrowest, a PDF cited by page") << 380 << "pdf" << "";
        QTest::newRow("narrowest, a Word file, a long heading") << 380 << "docx" << "Maintenance Services and the Obligations of Both Parties";
        QTest::newRow("narrowest, a Word file, a short heading") << 380 << "docx" << "Fees";
        QTest::newRow("default, a PDF, a short heading") << 400 << "pdf" << "Terms";
        QTest::newRow("wide, a Word file, a short heading") << 760 << "docx" << "Fees";
        QTest::newRow("wide, no citation") << 760 << "pdf" << QString();
    }
    void headerKeepsTheTitleAndItsControlsInside() {
        QFETCH(int, width);
        QFETCH(QString, fileType);
        QFETCH(QString, heading);
        ViewerWindow pane(QSize(width, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        const auto now = kestrova::Date::now();
        const std::string file =
            fileType == "pdf" ? test::corpusFile(kContract).string() : VANTOREL_FIXTURES_DIR "/packages/memo.docx";
        pane.viewState.setActiveViewerDocument(kestrova::Document(
            "doc", kLongTitle, file, fileType.toStdString(), std::nullopt, 3, std::string(64, '0'), 1,
            "general", now, now));
        const bool cited = !heading.isNull();
        if (cited) {
            pane.viewState.clickCitation(heading.isEmpty() ? kestrova::SemanticAnchor::page(2)
                                                          : kestrova::SemanticAnchor::heading(heading.toStdString()),
                                         std::string("doc"), std::nullopt, pane.state);
        }
        QVERIFY(pane.open("DocumentSplitView.qml"));
        QVERIFY(pane.nextFrame());

        QQuickItem* title = pane.find("viewerDocumentTitle");
        QQuickItem* picker = pane.find("viewPicker");
        QQuickItem* pill = pane.find("headerCitationPill");
        QQuickItem* clear = pane.find("clearCitationButton");
        QVERIFY(title && picker && pill && clear);
        QVERIFY(picker->isVisible());
        QCOMPARE(pill->isVisible(), cited);
        QCOMPARE(clear->isVisible(), cited);

        // Inside the pane's margin of 16 on both sides.
        QList<QQuickItem*> shown{title, picker};
        if (cited) {
            shown << pill << clear;
        }
        for (QQuickItem* item : shown) {
            const QRectF rect = ViewerWindow::sceneRect(item);
            QVERIFY2(rect.left() >= 16 - 0.5 && rect.right() <= width - 16 + 0.5,
                     qPrintable(item->objectName() + " at " + describe(rect)));
        }
        // Nothing lies over anything else.
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                const QRectF overlap = ViewerWindow::sceneRect(shown[i]) & ViewerWindow::sceneRect(shown[j]);
                QVERIFY2(overlap.isEmpty(), qPrintable(shown[i]->objectName() + " over " + shown[j]->objectName()));
            }
        }
        // The title has its room: at least 160 points, or all it needs; cut at its end, whole
        // on hover and to a screen reader.
        QVERIFY2(title->width() >= std::min<qreal>(160, title->implicitWidth()) - 0.5,
                 qPrintable(QStringLiteral("title %1 wide").arg(title->width())));
        QCOMPARE(title->property("elide").toInt(), int(Qt::ElideRight));
        QCOMPARE(title->property("text").toString(), QString(kLongTitle));
        const QObject* tip = pane.item()->findChild<QObject*>("viewerDocumentTitleTip");
        QVERIFY(tip);
        QCOMPARE(tip->property("text").toString(), QString(kLongTitle));
        // The whole header is as tall as what it holds.
        QQuickItem* header = pane.find("viewerHeader");
        QVERIFY(header);
        for (QQuickItem* item : shown) {
            QVERIFY(ViewerWindow::sceneRect(item).bottom() <= ViewerWindow::sceneRect(header).bottom());
        }
    }

    // The header reads the cited place as a typed record of every kind, and lets go of it when
    // the citation is cleared.
    void theHeaderShowsEveryKindOfCitedPlace() {
        using Anchor = kestrova::SemanticAnchor;
        const struct {
            const char* name;
            Anchor anchor;
            CitationKind::Value kind;
        } cases[] = {
            {"a page", Anchor::page(2), CitationKind::Value::Page},
            {"a passage on a page", Anchor::page(7, Anchor::NormalizedRect{0.1, 0.25, 0.5, 0.125}),
             CitationKind::Value::Page},
            {"a heading", Anchor::heading("Fees"), CitationKind::Value::Heading},
            {"sheet rows", Anchor::sheetRow("Q1", "2-40"), CitationKind::Value::SheetRow},
        };
        ViewerWindow pane(QSize(420, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        const auto now = kestrova::Date::now();
        pane.viewState.setActiveViewerDocument(kestrova::Document(
            "doc", kLongTitle, VANTOREL_FIXTURES_DIR "/packages/memo.docx", "docx", std::nullopt, 3,
            std::string(64, '0'), 1, "general", now, now));
        QVERIFY(pane.open("DocumentSplitView.qml"));
        QQuickItem* pill = pane.find("headerCitationPill");
        QVERIFY(pill);
        QVERIFY(!pane.item()->property("hasTarget").toBool());
        QVERIFY(!pill->isVisible());
        for (const auto& c : cases) {
            pane.viewState.clickCitation(c.anchor, std::string("doc"), std::nullopt, pane.state);
            const auto target = pane.item()->property("target").value<CitationTargetRecord>();
            QCOMPARE(target, toRecord(c.anchor));
            QVERIFY2(target.kind == c.kind, c.name);
            QVERIFY2(pane.item()->property("hasTarget").toBool(), c.name);
            QTRY_VERIFY2(pill->isVisible(), c.name);
            QCOMPARE(pill->property("text").toString(), QString::fromStdString(c.anchor.badgeTitle()));
            if (const auto* page = c.anchor.asPage()) {
                QCOMPARE(target.pageNumber, page->pageNumber);
                QCOMPARE(target.hasBoundingBox, page->boundingBox.has_value());
                if (page->boundingBox) {
                    QCOMPARE(target.boundingBox, QRectF(0.1, 0.25, 0.5, 0.125));
                }
            } else if (const auto* heading = c.anchor.asHeading()) {
                QCOMPARE(target.title, QString::fromStdString(heading->title));
            } else if (const auto* rows = c.anchor.asSheetRow()) {
                QCOMPARE(target.sheetName, QString::fromStdString(rows->sheetName));
                QCOMPARE(target.rowRange, QString::fromStdString(rows->rowRange));
            }
        }
        pane.viewState.clearCitation();
        QCOMPARE(pane.item()->property("target").value<CitationTargetRecord>(), CitationTargetRecord());
        QVERIFY(!pane.item()->property("hasTarget").toBool());
        QTRY_VERIFY(!pill->isVisible());
    }

    void initTestCase() { QAccessible::setActive(true); }

    // Every control of the pane has a name and a role for a screen reader, and Tab reaches
    // each, whichever viewer shows the document.
    void everyControlIsNamedAndReachedByTab_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QStringList>("reached"); // by Tab, besides the chip and its button
        QTest::newRow("PDF") << QString::fromStdString(test::corpusFile(kContract).string()) << "pdf"
                             << QStringList{"viewPickerFirst", "viewPickerSecond", "pdfViewer",
                                            "pdfZoomOut", "pdfZoomFit", "pdfZoomIn"};
        QTest::newRow("Word") << VANTOREL_FIXTURES_DIR "/packages/memo.docx" << "docx"
                              << QStringList{"viewPickerFirst", "viewPickerSecond", "richTextEdit"};
        QTest::newRow("sections") << QString::fromStdString(test::corpusFile(test::corpus::maintenanceAgreement).string())
                                  << "txt" << QStringList{"sectionList"};
    }
    void everyControlIsNamedAndReachedByTab() {
        QFETCH(QString, file);
        QFETCH(QString, fileType);
        QFETCH(QStringList, reached);
        ViewerWindow pane(QSize(420, 640));
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        const QString id = test::importAndWait(pane.state, {file});
        QVERIFY(!id.isEmpty());
        const auto chunks = pane.state.vectorStore().fetchChunks(id.toStdString());
        QVERIFY(!chunks.empty());
        pane.viewState.clickCitation(chunks.front().anchor, id.toStdString(),
                                     chunks.front().textContent.substr(0, 200), pane.state);
        QVERIFY(pane.open("DocumentSplitView.qml"));
        const char* viewer = fileType == "pdf" ? "pdfPage" : fileType == "docx" ? "richTextEdit" : "sectionCard";
        QTRY_VERIFY_WITH_TIMEOUT(pane.find(viewer) || pane.find("citedSectionCard"), 30000);
        QVERIFY(pane.nextFrame());

        const QStringList unnamed = unnamedControls(pane.item());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

        // Tab from the pane's start round to where it began; a list's focus is on its current
        // row, inside it.
        QList<QQuickItem*> focused;
        pane.find("headerCitationPill")->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 20; ++i) {
            QQuickItem* now = pane.window.activeFocusItem();
            QVERIFY(now);
            if (focused.contains(now)) {
                break;
            }
            focused << now;
            QTest::keyClick(&pane.window, Qt::Key_Tab);
        }
        const auto reachedByTab = [&](const QString& name) {
            for (QQuickItem* item : focused) {
                for (QQuickItem* at = item; at; at = at->parentItem()) {
                    if (at->objectName() == name) {
                        return true;
                    }
                }
            }
            return false;
        };
        for (const QString& name : QStringList{"headerCitationPill", "clearCitationButton"} + reached) {
            QVERIFY2(reachedByTab(name), qPrintable(name));
        }
        // Space on the clear button clears the citation.
        pane.find("clearCitationButton")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&pane.window, Qt::Key_Space);
        QTRY_VERIFY(!pane.viewState.activeCitationTarget());
        if (fileType == "txt") {
            // The arrows walk the cards.
            QQuickItem* list = pane.find("sectionList");
            list->forceActiveFocus(Qt::TabFocusReason);
            const int before = list->property("currentIndex").toInt();
            QTest::keyClick(&pane.window, Qt::Key_Down);
            QCOMPARE(list->property("currentIndex").toInt(), before + 1);
        }
    }

    // Wherever the cited card lies, the list shows it once the sections are loaded, on the
    // pane's first showing as on a later one.
    void theCitedCardIsInViewOnFirstShowing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("which"); // the cited chunk: from the start, or from the end below 0
        const QString text = test::corpus::maintenanceAgreement;
        QString pdf = text;
        pdf.replace(".txt", ".pdf");
        QTest::newRow("text, the last") << text << -1;
        QTest::newRow("text, the one before the last") << text << -2;
        QTest::newRow("text, in the middle") << text << 4;
        QTest::newRow("text, the first") << text << 0;
        // The PDF's sections come after its banner, once the user switches to them.
        QTest::newRow("PDF text, the last") << pdf << -1;
        QTest::newRow("PDF text, in the middle") << pdf << 3;
    }
    void theCitedCardIsInViewOnFirstShowing() {
        QFETCH(QString, file);
        QFETCH(int, which);
        ViewerWindow pane(QSize(400, 560));
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        const QString path = QString::fromStdString(test::corpusFile(file.toStdString()).string());
        const QString id = test::importAndWait(pane.state, {path});
        QVERIFY(!id.isEmpty());
        const auto chunks = pane.state.vectorStore().fetchChunks(id.toStdString());
        QVERIFY(chunks.size() >= 5);
        const auto& cited = chunks[which >= 0 ? which : chunks.size() + which];

        // First the click opens the document in the empty pane, as from an answer; then a
        // pane is made over the document already cited, as a new window's is.
        for (int showing = 0; showing < 2; ++showing) {
            if (showing == 0) {
                QVERIFY(pane.open("DocumentSplitView.qml"));
                QVERIFY(pane.nextFrame());
                pane.viewState.clickCitation(cited.anchor, id.toStdString(),
                                             cited.textContent.substr(0, 200), pane.state);
            } else {
                QVERIFY(pane.open("DocumentSplitView.qml"));
            }
            if (file.endsWith(".pdf")) {
                QVERIFY(pane.nextFrame());
                QVERIFY(QMetaObject::invokeMethod(pane.find("viewPickerSecond"), "clicked"));
            }
            QTRY_VERIFY_WITH_TIMEOUT(pane.find("citedSectionCard"), 30000);
            QQuickItem* list = pane.find("sectionList");
            QVERIFY(list);
            // In view: its middle inside the list's window, and no later card pushed it away.
            for (int frame = 0; frame < 3; ++frame) {
                QTRY_VERIFY2(ViewerWindow::sceneRect(list).contains(
                                 ViewerWindow::sceneRect(pane.find("citedSectionCard")).center()),
                             qPrintable(QStringLiteral("showing %1: card %2, list %3")
                                            .arg(showing)
                                            .arg(describe(ViewerWindow::sceneRect(pane.find("citedSectionCard"))),
                                                 describe(ViewerWindow::sceneRect(list)))));
                QVERIFY(pane.nextFrame());
            }
        }
    }
};

VANTOREL_APP_TEST(DocumentPaneViewTest)
#include "DocumentPaneViewTest.moc"

// The formatted preview over real files in a real Qt Quick TextEdit: the passage is marked at
// its own characters whatever stands before it, the document's shading comes back when the mark
// goes, a read for a document no longer shown is dropped, a legacy Word file fails, and an RTFD
// bundle shows its TXT.rtf.
#include "KestrovaApp/viewer/RichTextViewerController.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/viewer/ViewerTestDocuments.h"
#include "KestrovaEngine/platform/SecurityScope.h"
#include "tests/support/DeepHtml.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QThreadPool>

#include <memory>

using namespace vantorel;

namespace {

// The viewer's mark: translucent yellow.
bool isMarked(const QColor& color) {
    return qAbs(color.alphaF() - 0.45) < 0.01 && color.red() == 255 && color.blue() == 0;
}

const std::string kSnippet = "The licensee shall pay the royalty within thirty days";

int tableDepth(QTextFrame* frame) {
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames()) {
        deepest = std::max(deepest, tableDepth(child));
    }
    return deepest + (qobject_cast<QTextTable*>(frame) ? 1 : 0);
}

int listDepth(const QTextDocument& document) {
    int deepest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList()) {
            deepest = std::max(deepest, block.textList()->format().indent());
        }
    }
    return deepest;
}

// A TextEdit as the viewer has it, with the viewer's controller over a window's state.
struct Preview {
    test::AppStateFixture fixture;
    AppState& state = fixture.build();
    WindowViewState window{"session", std::nullopt};
    QQmlEngine engine;
    std::unique_ptr<QObject> edit;
    RichTextViewerController controller;

    Preview() {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { width: 400; textFormat: TextEdit.RichText; readOnly: true }",
                          QUrl());
        edit.reset(component.create());
        controller.setTextDocument(edit->property("textDocument").value<QQuickTextDocument*>());
        controller.setWindowState(&window);
    }
    QTextDocument* document() { return controller.textDocument()->textDocument(); }
    QString marked() {
        QTextCursor cursor(document());
        cursor.setPosition(controller.highlightStart());
        cursor.setPosition(controller.highlightStart() + controller.highlightLength(),
                           QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }
    QBrush backgroundAt(int position) {
        QTextCursor cursor(document());
        cursor.setPosition(position + 1);
        return cursor.charFormat().background();
    }
    bool show(const kestrova::Document& document) {
        QSignalSpy built(&controller, &RichTextViewerController::documentBuilt);
        window.setActiveViewerDocument(document);
        return built.wait(10000);
    }
    void cite(const std::string& snippet) {
        window.clickCitation(kestrova::SemanticAnchor::page(1), std::nullopt, snippet, state);
        settle();
    }
    // The controller acts once on what one turn of the event loop changed.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
};

} // namespace

class RichTextViewerTest : public QObject {
    Q_OBJECT

private slots:
    void passageAfterNonAsciiTextIsMarkedAtItsCharacters_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("html, UTF-8 with an emoji and accents")
            << "html"
            << QByteArray("<html><body><p>Pr\xc3\xa9lude \xe2\x80\x94 \xc2\xab\xc3\x9c"
                          "berblick\xc2\xbb \xf0\x9f\x98\x80 na\xc3\xafve caf\xc3\xa9</p>"
                          "<table><tr><td>\xc3\x85sa</td><td>\xe6\x9d\xb1\xe4\xba\xac</td></tr></table>"
                          "<p>The licensee shall pay the royalty within thirty days of each quarter.</p>"
                          "</body></html>");
        QTest::newRow("html, Latin-1 declared by nothing")
            << "htm"
            << QByteArray("<p>Caf\xe9 na\xefve \xabr\xe9sum\xe9\xbb</p>"
                          "<p>The licensee shall pay the royalty within thirty days of each quarter.</p>");
        QTest::newRow("rtf with its code page and Unicode escapes")
            << "rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0 Times;}\\f0 Pr\\'e9lude "
                          "\\u8212? \\'ab\\u220?berblick\\'bb na\\'efve caf\\'e9\\par "
                          "The licensee shall pay the royalty within thirty days of each quarter.\\par}");
    }
    void passageAfterNonAsciiTextIsMarkedAtItsCharacters() {
        QFETCH(QString, fileType);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        Preview preview;
        QVERIFY(preview.show(test::writeDocument(dir, "doc", fileType.toStdString(), bytes)));
        preview.cite(kSnippet);
        QTRY_VERIFY(preview.controller.highlightLength() > 0);
        QVERIFY2(preview.marked().startsWith(QString::fromStdString(kSnippet)), qPrintable(preview.marked()));
        QVERIFY2(preview.marked().trimmed().endsWith("quarter."), qPrintable(preview.marked()));
        QVERIFY(isMarked(preview.backgroundAt(preview.controller.highlightStart()).color()));
    }

    void anRtfdBundleShowsItsTextFormatted() {
        QTemporaryDir dir;
        const QString bundle = dir.filePath("memo.rtfd");
        QVERIFY(QDir().mkpath(bundle));
        QFile text(bundle + "/TXT.rtf");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("{\\rtf1\\ansi{\\fonttbl\\f0 Times;}\\f0 {\\b Terms}\\par "
                   "The licensee shall pay the royalty within thirty days of each quarter.\\par}");
        text.close();
        Preview preview;
        QVERIFY(preview.show(test::documentAt(bundle, "memo", "rtfd")));
        QVERIFY(preview.document()->toPlainText().startsWith("Terms"));
        preview.cite(kSnippet);
        QTRY_VERIFY(preview.controller.highlightLength() > 0);
        QVERIFY(preview.marked().startsWith(QString::fromStdString(kSnippet)));
    }

    void shadingComesBackWhenTheMarkGoesAndAReclickMarksAgain() {
        QTemporaryDir dir;
        Preview preview;
        QVERIFY(preview.show(test::writeDocument(
            dir, "shaded", "html",
            "<p>Intro.</p><p><span style=\"background-color:#ccffcc\">The licensee shall pay the "
            "royalty within thirty days</span> of each quarter.</p>")));
        preview.cite(kSnippet);
        QTRY_VERIFY(preview.controller.highlightLength() > 0);
        const int start = preview.controller.highlightStart();
        QVERIFY(isMarked(preview.backgroundAt(start).color()));

        preview.window.clearCitation();
        preview.settle();
        QCOMPARE(preview.controller.highlightLength(), 0);
        QCOMPARE(preview.backgroundAt(start).color(), QColor("#ccffcc"));
        QVERIFY(!preview.document()->toPlainText().isEmpty());
        // The tail of the paragraph had no background and has none again.
        QCOMPARE(preview.backgroundAt(preview.document()->toPlainText().indexOf("quarter")).style(), Qt::NoBrush);

        // The same citation clicked again after the clear marks it again.
        QSignalSpy scrolls(&preview.controller, &RichTextViewerController::scrollRequested);
        preview.cite(kSnippet);
        QCOMPARE(preview.controller.highlightStart(), start);
        QVERIFY(scrolls.wait());
        QCOMPARE(scrolls.first().first().toInt(), start);
    }

    void aReadForADocumentNoLongerShownIsDropped() {
        QTemporaryDir dir;
        Preview preview;
        QSignalSpy built(&preview.controller, &RichTextViewerController::documentBuilt);
        preview.window.setActiveViewerDocument(
            test::writeDocument(dir, "first", "html", "<p>Alpha text of the first file.</p>"));
        preview.window.setActiveViewerDocument(
            test::writeDocument(dir, "second", "rtf", "{\\rtf1\\ansi Bravo text of the second.\\par}"));
        QVERIFY(built.wait(10000));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(built.size(), 1);
        QVERIFY(preview.document()->toPlainText().contains("Bravo"));
        QVERIFY(!preview.document()->toPlainText().contains("Alpha"));
    }

    void aFileItCannotShowFailsAfterTheUpdate_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("legacy Word") << "doc" << QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
        QTest::newRow("not a Word package") << "docx" << QByteArray("plain words, no zip");
        QTest::newRow("not RTF") << "rtf" << QByteArray("plain words, no braces");
    }
    void aFileItCannotShowFailsAfterTheUpdate() {
        QFETCH(QString, fileType);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        Preview preview;
        QSignalSpy failed(&preview.controller, &RichTextViewerController::loadFailed);
        preview.window.setActiveViewerDocument(
            test::writeDocument(dir, "broken", fileType.toStdString(), bytes));
        QCOMPARE(failed.size(), 0);
        QVERIFY(failed.wait(10000));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(failed.size(), 1);
    }

    // Nesting thousands deep held the window for minutes (and nested tables overflowed the
    // layout's stack): the page is shown with all its text, nested no deeper than a few levels,
    // and its passages are found.
    void aDeeplyNestedPageIsShownWithItsTextAndItsPassagesFound_data() {
        QTest::addColumn<int>("shape");
        for (auto shape : {kestrova::test::DeepHtmlShape::Divs, kestrova::test::DeepHtmlShape::Tables,
                           kestrova::test::DeepHtmlShape::Lists, kestrova::test::DeepHtmlShape::Spans}) {
            QTest::newRow(kestrova::test::deepHtmlShapeName(shape)) << static_cast<int>(shape);
        }
    }
    void aDeeplyNestedPageIsShownWithItsTextAndItsPassagesFound() {
        QFETCH(int, shape);
        int levels = 0;
        const std::string html =
            kestrova::test::deepHtml(static_cast<kestrova::test::DeepHtmlShape>(shape), 300 * 1024, &levels);
        QTemporaryDir dir;
        Preview preview;
        QVERIFY(preview.show(test::writeDocument(dir, "deep", "html", QByteArray::fromStdString(html))));
        const QString text = preview.document()->toPlainText();
        QVERIFY(text.contains("Clause 0."));
        QVERIFY(text.contains(QString("Clause %1.").arg(levels - 1)));
        QVERIFY(tableDepth(preview.document()->rootFrame()) <= 2);
        QVERIFY(listDepth(*preview.document()) <= 48);

        const int cited = levels - 20;
        const std::string snippet = "Clause " + std::to_string(cited) + ". Clause " +
                                    std::to_string(cited + 1) + ". Clause " + std::to_string(cited + 2) + ".";
        preview.cite(snippet);
        QTRY_VERIFY(preview.controller.highlightLength() > 0);
        QVERIFY2(preview.marked().simplified().startsWith(QString("Clause %1.").arg(cited)),
                 qPrintable(preview.marked().left(200)));
    }

    void theFileIsHeldWhileShownAndLetGoOnce() {
        QTemporaryDir dir;
        const auto before = kestrova::SecurityScope::openAccessCount();
        {
            Preview preview;
            QVERIFY(preview.show(test::writeDocument(dir, "one", "html", "<p>One.</p>")));
            QCOMPARE(kestrova::SecurityScope::openAccessCount(), before + 1);
            QVERIFY(preview.show(test::writeDocument(dir, "two", "html", "<p>Two.</p>")));
            QCOMPARE(kestrova::SecurityScope::openAccessCount(), before + 1);
        }
        QCOMPARE(kestrova::SecurityScope::openAccessCount(), before);
    }
};

VANTOREL_APP_TEST(RichTextViewerTest)
#include "RichTextViewerTest.moc"

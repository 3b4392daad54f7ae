// The formatted preview as it is drawn, read back from the window's pixels: the mark of one
// citation is gone from the screen when the next citation is clicked and when the citation is
// cleared, also where the passage ran across paragraphs (the characters' formats came back
// while the mark stayed painted over the next paragraph).
#include "KestrovaApp/viewer/RichTextViewerController.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/viewer/ViewerTestDocuments.h"
#include "tests/app/viewer/ViewerWindow.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace vantorel;

namespace {

const std::string kFirst = "The licensee shall pay the royalty within thirty days";
const std::string kSecond = "Either party may end this agreement on ninety days notice";
const std::string kThird = "Notices go to the addresses first written above";

// A paragraph of a contract, longer than the view draws as one piece.
QByteArray clause(int number) {
    QByteArray text = "Clause " + QByteArray::number(number) + ".";
    while (text.size() < 420) {
        text += " The parties agree that this clause binds them and their successors alike.";
    }
    return text;
}
// The end of the paragraph that opens with kSecond.
const std::string kSecondTail = "binds them and their successors alike.";

// The mark (yellow at 0.45 over the white page) as drawn: warm and light, far from the page's
// white and from the black glyphs.
bool isMarkColour(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 180 && qBlue(pixel) < 190;
}

struct Preview : test::ViewerWindow {
    Preview() : ViewerWindow(QSize(600, 1100)) {}
    RichTextViewerController* controller() const {
        return viewer->property("controller").value<RichTextViewerController*>();
    }
    QQuickItem* edit() const { return viewer->property("textEdit").value<QQuickItem*>(); }
    QTextDocument* document() const {
        return edit()->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    }

    bool open(const kestrova::Document& document) {
        viewState.setActiveViewerDocument(document);
        if (!ViewerWindow::open("RichTextViewer.qml")) {
            return false;
        }
        QSignalSpy built(controller(), &RichTextViewerController::documentBuilt);
        return built.wait(10000);
    }
    void cite(const std::string& snippet) {
        viewState.clickCitation(kestrova::SemanticAnchor::page(1), std::nullopt, snippet, state);
    }

    // The window's rectangle of the passage's first line, from its first to its last
    // character on that line.
    QRect lineOf(const std::string& passage) const {
        const int start = document()->toPlainText().indexOf(QString::fromStdString(passage));
        QRectF first;
        QRectF last;
        QMetaObject::invokeMethod(edit(), "positionToRectangle", Q_RETURN_ARG(QRectF, first),
                                  Q_ARG(int, start + 1));
        QMetaObject::invokeMethod(edit(), "positionToRectangle", Q_RETURN_ARG(QRectF, last),
                                  Q_ARG(int, start + 12));
        const QPointF topLeft = edit()->mapToScene(first.topLeft());
        const QPointF bottomRight = edit()->mapToScene(QPointF(last.left(), last.bottom()));
        return QRectF(topLeft, bottomRight).toAlignedRect().adjusted(0, 1, 0, -1);
    }
    // The share of the rectangle's pixels drawn in the mark's colour, on a frame drawn now.
    double markShare(const QRect& rect) {
        const QImage shot = window.grabWindow();
        const QRect shown = rect & QRect(QPoint(0, 0), window.size());
        if (shown != rect) {
            return -1; // not in the window
        }
        const double ratio = shot.devicePixelRatio();
        int marked = 0;
        int all = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                ++all;
                marked += isMarkColour(shot.pixel(int(x * ratio), int(y * ratio))) ? 1 : 0;
            }
        }
        return all == 0 ? 0.0 : double(marked) / all;
    }
};

} // namespace

class RichTextPaintTest : public QObject {
    Q_OBJECT

private slots:
    // Paragraphs longer than the view draws as one piece, so the marked ones and the ones
    // between them are drawn apart; Word's runs, RTF and HTML each reach the view by their own
    // build path.
    void anEarlierMarkIsGoneFromTheScreen_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QByteArray>("bytes");
        const QList<QByteArray> paragraphs{
            clause(1), QByteArray::fromStdString(kFirst) + " of each quarter. " + clause(2),
            clause(3), QByteArray::fromStdString(kSecond) + " in writing. " + clause(4),
            QByteArray::fromStdString(kThird) + " " + clause(5), clause(6)};
        QByteArray html = "<html><body>";
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Times;}\\f0 ";
        for (const QByteArray& paragraph : paragraphs) {
            html += "<p>" + paragraph + "</p>";
            rtf += paragraph + "\\par ";
        }
        QTest::newRow("html") << "html" << html + "</body></html>";
        QTest::newRow("rtf") << "rtf" << rtf + "}";
    }
    void anEarlierMarkIsGoneFromTheScreen() {
        QFETCH(QString, fileType);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        Preview preview;
        QVERIFY(QTest::qWaitForWindowExposed(&preview.window));
        QVERIFY(preview.open(test::writeDocument(dir, "terms", fileType.toStdString(), bytes)));
        // Each line is looked up on every frame, in case the view scrolled to the passage.
        preview.cite(kFirst);
        QTRY_VERIFY(preview.markShare(preview.lineOf(kFirst)) > 0.5);
        QCOMPARE(preview.markShare(preview.lineOf(kSecond)), 0.0);

        // Another passage, with unmarked paragraphs between the two.
        preview.cite(kSecond);
        QTRY_VERIFY(preview.markShare(preview.lineOf(kSecond)) > 0.5);
        QTRY_COMPARE(preview.markShare(preview.lineOf(kFirst)), 0.0);

        // A passage across two paragraphs, then none.
        preview.cite(kSecondTail + " " + kThird);
        QTRY_VERIFY(preview.markShare(preview.lineOf(kThird)) > 0.5);
        QTRY_COMPARE(preview.markShare(preview.lineOf(kSecond)), 0.0);
        preview.viewState.clearCitation();
        QTRY_COMPARE(preview.markShare(preview.lineOf(kThird)), 0.0);
        QCOMPARE(preview.markShare(preview.lineOf(kSecond)), 0.0);
        QCOMPARE(preview.markShare(preview.lineOf(kFirst)), 0.0);
    }

    void aWordDocumentsEarlierMarkIsGoneFromTheScreen() {
        // A real Word file, through the Word reader: a passage from the end of one paragraph
        // into the heading after it, then another passage, then none.
        Preview preview;
        QVERIFY(QTest::qWaitForWindowExposed(&preview.window));
        QVERIFY(preview.open(test::documentAt(VANTOREL_FIXTURES_DIR "/packages/memo.docx", "memo",
                                              "docx")));
        const std::string heading = "Scope of Work";
        const std::string scope = "The firm reviews the supply agreement";
        preview.cite("the terms agreed with the client. " + heading);
        QTRY_VERIFY(preview.markShare(preview.lineOf(heading)) > 0.5);
        preview.cite(scope);
        QTRY_VERIFY(preview.markShare(preview.lineOf(scope)) > 0.5);
        QTRY_COMPARE(preview.markShare(preview.lineOf(heading)), 0.0);
        preview.viewState.clearCitation();
        QTRY_COMPARE(preview.markShare(preview.lineOf(scope)), 0.0);
    }

    // A link in a previewed page goes nowhere, so nothing about it says it would: it has the
    // colour of the text around it (or the one the page gives the link itself), no underline,
    // and no pointing hand.
    void linksAreDrawnAsTheTextAroundThem() {
        QTemporaryDir dir;
        Preview preview;
        QVERIFY(QTest::qWaitForWindowExposed(&preview.window));
        QVERIFY(preview.open(test::writeDocument(
            dir, "links", "html",
            "<html><body><p style=\"color:#8b0000\">See <a href=\"https://example.com/x\">"
            "the payment schedule</a> in the annex.</p>"
            "<p>Plain words and <a href=\"https://example.com/y\" style=\"color:#006400\">"
            "a coloured link</a> of its own.</p></body></html>")));
        const QString text = preview.document()->toPlainText();
        const struct {
            const char* words;
            QColor colour;
        } links[] = {{"the payment schedule", QColor("#8b0000")}, {"a coloured link", QColor("#006400")}};
        for (const auto& link : links) {
            const int at = text.indexOf(QLatin1String(link.words));
            QVERIFY(at > 0);
            QTextCursor cursor(preview.document());
            cursor.setPosition(at + 2);
            const QTextCharFormat format = cursor.charFormat();
            QCOMPARE(format.foreground().color(), link.colour);
            QVERIFY(!format.fontUnderline());
            QVERIFY(!format.isAnchor());

            const QRect line = preview.lineOf(link.words);
            QTest::mouseMove(&preview.window, line.center());
            QTRY_COMPARE(preview.edit()->cursor().shape(), Qt::IBeamCursor);
            QString hovered;
            QMetaObject::invokeMethod(preview.edit(), "linkAt", Q_RETURN_ARG(QString, hovered),
                                      Q_ARG(qreal, preview.edit()->mapFromScene(line.center()).x()),
                                      Q_ARG(qreal, preview.edit()->mapFromScene(line.center()).y()));
            QCOMPARE(hovered, QString());
        }
        // Drawn so: no pixel of the first link is the blue of a link.
        const QImage shot = preview.window.grabWindow();
        const QRect line = preview.lineOf("the payment schedule");
        for (int y = line.top(); y <= line.bottom(); ++y) {
            for (int x = line.left(); x <= line.right(); ++x) {
                const QRgb pixel = shot.pixel(int(x * shot.devicePixelRatio()), int(y * shot.devicePixelRatio()));
                QVERIFY2(qBlue(pixel) <= qRed(pixel) + 20, qPrintable(QStringLiteral("blue at %1,%2").arg(x).arg(y)));
            }
        }
    }
};

VANTOREL_APP_TEST(RichTextPaintTest)
#include "RichTextPaintTest.moc"

// An HTML file whose images, background images and style sheets point at a peer on 127.0.0.1,
// shown by the formatted preview in a real Qt Quick TextEdit, fetches nothing; a control TextEdit
// given an <img> in the same window does fetch, so the peer's silence means what it says. No
// refusing network factory is installed: the preview alone must be enough.
#include "KestrovaApp/viewer/RichTextViewerController.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/viewer/ViewerTestDocuments.h"
#include "tests/support/FakeHttpServer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

const QByteArray scene = R"(
import QtQuick
Item {
    width: 500; height: 400
    property alias preview: preview
    property string controlText
    TextEdit { id: preview; width: 500; height: 300; textFormat: TextEdit.RichText; readOnly: true }
    Text { y: 320; width: 500; textFormat: Text.RichText; text: controlText }
}
)";

} // namespace

class RichTextNetworkRefusalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownHtmlFetchesNothing() {
        kestrova::test::FakeHttpServer peer;
        const auto at = [&](const char* path) { return QByteArray::fromStdString(peer.url(path)); };
        const QByteArray html =
            "<html><head><link rel=\"stylesheet\" href=\"" + at("/linked.css") + "\">"
            "<style>@import url(\"" + at("/imported.css") + "\"); body { background-image: url(" +
            at("/body.png") + "); }</style></head>"
            "<body background=\"" + at("/body-attribute.png") + "\">"
            "<p>Before <img src=\"" + at("/inline.png") + "\" alt=\"chart\"> after.</p>"
            "<p style=\"background-image: url(" + at("/paragraph.png") + ")\">Styled paragraph, "
            "<a href=\"" + at("/link") + "\">a link</a>.</p>"
            "<table background=\"" + at("/table.png") + "\"><tr><td style=\"background-image: url(" +
            at("/cell.png") + ")\">cell</td></tr></table></body></html>";
        QTemporaryDir dir;
        const kestrova::Document document = vantorel::test::writeDocument(dir, "page", "html", html);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(scene, QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(500, 400);
        qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* preview = root->property("preview").value<QObject*>();
        vantorel::WindowViewState windowState("session", std::nullopt);
        vantorel::RichTextViewerController controller;
        QSignalSpy built(&controller, &vantorel::RichTextViewerController::documentBuilt);
        controller.setTextDocument(preview->property("textDocument").value<QQuickTextDocument*>());
        controller.setWindowState(&windowState);
        windowState.setActiveViewerDocument(document);
        QVERIFY(built.wait(10000));
        QVERIFY(controller.textDocument()->textDocument()->toPlainText().contains("Styled paragraph"));
        QVERIFY(!controller.textDocument()->textDocument()->toHtml().contains("127.0.0.1"));

        // Only after the preview is laid out and drawn does the control ask for its image.
        QTRY_VERIFY(window.isExposed());
        root->setProperty("controlText", "<img src=\"" + at("/control.png") + "\">");
        QTRY_VERIFY_WITH_TIMEOUT(!peer.requests().empty(), 10000);
        const auto requests = peer.requests();
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(requests.front().path), QString("/control.png"));
    }
};

VANTOREL_APP_TEST(RichTextNetworkRefusalTest)
#include "RichTextNetworkRefusalTest.moc"

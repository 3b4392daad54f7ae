// An answer that points images at a peer on 127.0.0.1, rendered and shown by a real Qt Quick
// Text in rich-text mode, fetches nothing; the same Text given an unescaped <img> does fetch, so
// the peer's silence means what it says. No refusing network factory is installed here: the
// renderer alone must be enough.
#include "KestrovaApp/controls/InlineMarkdownRenderer.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/FakeHttpServer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

const QByteArray scene = R"(
import QtQuick
Item {
    width: 500; height: 300
    property string answerText
    property string controlText
    Text { width: 500; textFormat: Text.RichText; text: answerText }
    Text { y: 200; width: 500; textFormat: Text.RichText; text: controlText }
}
)";

} // namespace

class AnswerNetworkRefusalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renderedAnswerFetchesNothing() {
        kestrova::test::FakeHttpServer peer;
        const auto at = [&](const char* path) { return QString::fromStdString(peer.url(path)); };
        const QString answer =
            "Summary ![chart](" + at("/markdown-image.png") + ") and <img src=\"" +
            at("/html-image.png") + "\"> and <span style=\"background-image: url(" +
            at("/style-image.png") + ")\">styled</span> [![x](" + at("/linked-image.png") +
            ")](https://example.com)";

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(scene, QUrl());
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{"answerText", vantorel::renderInlineMarkdown(answer)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(500, 300);
        qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Only after the answer is laid out and drawn does the control ask for its image.
        root->setProperty("controlText", "<img src=\"" + at("/control.png") + "\">");
        QTRY_VERIFY_WITH_TIMEOUT(!peer.requests().empty(), 10000);
        const auto requests = peer.requests();
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(requests.front().path), QString("/control.png"));
    }
};

VANTOREL_APP_TEST(AnswerNetworkRefusalTest)
#include "AnswerNetworkRefusalTest.moc"

// What the windows show never reaches the network: an image or a rich text's image from a web
// address fails without a request reaching the server, while the application's own resources
// load.
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/FakeHttpServer.h"

#include <QQmlComponent>
#include <QTest>

using namespace vantorel;

// Loads a small QML item through the harness's engine, with images pointing at a local HTTP server
// and at a bundled icon, then compares the image states and the server's request list. The server
// would answer with a valid SVG, so an image error can't be put down to a missing file.
class NetworkAccessTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheApplicationsOwnResourcesLoad() {
        kestrova::test::FakeHttpServer server;
        server.on("GET", "/tracker.svg",
                  kestrova::test::FakeResponse::text(200, "<svg xmlns='http://www.w3.org/2000/svg'/>",
                                                     "image/svg+xml"));
        const QString remote = QString::fromStdString(server.url("/tracker.svg"));

        test::AppStateFixture fixture;
        test::QmlHarness harness(fixture.build());
        QQmlComponent component(&harness.engine());
        // The address fills both places marked %1; the added query lets the rich text's image be
        // told from the plain one.
        component.setData(QStringLiteral(R"(
            import QtQuick
            Item {
                property alias remoteStatus: remoteImage.status
                property alias ownStatus: ownImage.status
                Image { id: remoteImage; source: "%1" }
                Image { id: ownImage; source: "qrc:/Vantorel/icons/doc.svg" }
                Text { textFormat: Text.RichText; text: "<img src='%1?inline'>" }
            })").arg(remote).toUtf8(),
                          QUrl(QStringLiteral("qrc:/NetworkAccessTest.qml")));
        // Declared after the harness, so the item is destroyed before its engine.
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));

        QTRY_COMPARE(item->property("remoteStatus").toInt(), 3 /* Image.Error */);
        QTRY_COMPARE(item->property("ownStatus").toInt(), 1 /* Image.Ready */);
        // Read only once both Image items have settled, so that a late request from them isn't
        // overlooked.
        QVERIFY(server.requests().empty());
    }
};

VANTOREL_APP_TEST(NetworkAccessTest)
#include "NetworkAccessTest.moc"

// A card of the sections list has its final height as it is made: the list lays its cards out
// by the height each had then, and cards that settled to another height a layout pass later
// (their text first measured at width 0) kept the list making cards anew after a citation jump
// and a scroll back up, without end.
#include "KestrovaApp/viewer/DocumentSectionRecord.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vantorel;
using test::QmlHarness;

class SectionCardTest : public QObject {
    Q_OBJECT

private slots:
    void cardHeightIsFinalAsItIsMade() {
        test::AppStateFixture fixture;
        QmlHarness harness(fixture.build());
        QQuickWindow window;
        window.resize(500, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A section of a real contract, as long as the chunker makes them.
        QFile contract(
            QString::fromStdString(test::corpusFile(test::corpus::maintenanceAgreement).string()));
        QVERIFY(contract.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(contract.read(1800));

        for (const bool cited : {false, true}) {
            std::unique_ptr<QObject> made(
                harness.create("SectionCard.qml",
                               {{"width", 380},
                                {"cited", cited},
                                {"chunk", QVariant::fromValue(DocumentSectionRecord{
                                              "c7", 6, text, "§ Maintenance Services"})}},
                               window.contentItem()));
            auto* card = qobject_cast<QQuickItem*>(made.get());
            QVERIFY(card);
            QCOMPARE(card->objectName(), cited ? "citedSectionCard" : "sectionCard");
            const qreal asMade = card->implicitHeight();
            for (int frame = 0; frame < 2; ++frame) {
                QSignalSpy frames(&window, &QQuickWindow::afterAnimating);
                window.requestUpdate();
                QVERIFY(frames.wait(5000));
            }
            QVERIFY(asMade > 200);
            QVERIFY2(qFuzzyCompare(card->implicitHeight(), asMade),
                     qPrintable(QStringLiteral("%1 as made, %2 laid out")
                                    .arg(asMade)
                                    .arg(card->implicitHeight())));
        }
    }
};

VANTOREL_APP_TEST(SectionCardTest)
#include "SectionCardTest.moc"

// The sidebar's computed captions and the suggested name of a chat export.
#include "KestrovaApp/mainwindow/ChatExport.h"
#include "KestrovaApp/mainwindow/SidebarText.h"
#include "tests/app/support/AppTestMain.h"

#include <QTest>

using namespace vantorel;

class SidebarTextTest : public QObject {
    Q_OBJECT

private slots:
    void exportFileName_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("empty") << "" << "Chat Export.md";
        QTest::newRow("blank") << "   \t\n " << "Chat Export.md";
        QTest::newRow("separators") << "A/B: c?" << "A-B- c-.md";
        QTest::newRow("every unsafe character") << "a\\b*c<d>e|f\"g" << "a-b-c-d-e-f-g.md";
        QTest::newRow("trimmed, inner spaces kept") << "  Lease  review \n" << "Lease  review.md";
        QTest::newRow("non-ASCII kept") << "Müller – Łódź" << "Müller – Łódź.md";
        QTest::newRow("only unsafe") << "///" << "---.md";
    }
    void exportFileName() {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QCOMPARE(ChatExport::fileName(title), fileName);
    }

    void documentCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0 docs";
        QTest::newRow("one") << 1 << "1 doc";
        QTest::newRow("several") << 12 << "12 docs";
    }
    void documentCount() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SidebarText::documentCount(count), text);
    }

    void documentSubtitle_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("pdf of one page") << "pdf" << qint64(1) << "PDF \u2022 1 pp";
        QTest::newRow("pdf of 12 pages") << "pdf" << qint64(12) << "PDF \u2022 12 pp";
        QTest::newRow("docx") << "docx" << qint64(5) << "DOCX \u2022 5 sec";
        QTest::newRow("epub") << "epub" << qint64(30) << "EPUB \u2022 30 sec";
    }
    void documentSubtitle() {
        QFETCH(QString, fileType);
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QCOMPARE(SidebarText::documentSubtitle(fileType, units), text);
    }

    void memory_data() {
        QTest::addColumn<double>("gigabytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("rounded up, not truncated") << 15.9 << "16 GB RAM";
        QTest::newRow("rounded down") << 31.2 << "31 GB RAM";
        QTest::newRow("unknown") << 0.0 << "0 GB RAM";
    }
    void memory() {
        QFETCH(double, gigabytes);
        QFETCH(QString, text);
        QCOMPARE(SidebarText::memory(gigabytes), text);
    }
};

VANTOREL_APP_TEST(SidebarTextTest)
#include "SidebarTextTest.moc"

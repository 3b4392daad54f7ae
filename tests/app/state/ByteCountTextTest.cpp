// Sizes as the setup views write them: decimal megabytes below a gigabyte, gigabytes above.
#include "tests/app/support/AppTestMain.h"

#include "KestrovaApp/state/ByteCountText.h"

#include <QTest>

using namespace vantorel;

// Checks byteCountText against exact strings, one row of text_data at a time, mostly where
// rounding or the change of unit decides the text.
class ByteCountTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 MB";
        // 0.04 MB rounds to 0.0 at one decimal, and the zero decimal is not written.
        QTest::newRow("under a tenth of a megabyte") << qint64(40'000) << "0 MB";
        QTest::newRow("megabytes") << qint64(186'116'182) << "186.1 MB";
        // 999.96 MB would round to 1000.0 MB, so the text is in gigabytes although the count is
        // below 1'000'000'000.
        QTest::newRow("just under a gigabyte") << qint64(999'960'000) << "1 GB";
        QTest::newRow("a tenth of a gigabyte") << qint64(1'900'000'000) << "1.9 GB";
        QTest::newRow("two decimals") << qint64(1'860'000'000) << "1.86 GB";
        QTest::newRow("whole gigabytes") << qint64(16'000'000'000) << "16 GB";
        QTest::newRow("negative") << qint64(-5) << "0 MB";
    }
    void text() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(byteCountText(bytes)), text);
    }
};

VANTOREL_APP_TEST(ByteCountTextTest)
#include "ByteCountTextTest.moc"

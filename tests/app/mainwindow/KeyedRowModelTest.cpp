// The row model behind the document lists' Repeaters: a new list is reached by removing,
// inserting and updating single rows, so the rows that stayed keep their delegates; only a
// reordering starts over.
#include "KestrovaApp/mainwindow/DocumentChoiceRecords.h"
#include "KestrovaApp/mainwindow/KeyedRowModel.h"
#include "tests/app/support/AppTestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

// "a b2 c": rows with ids a, b and c, b's title "2" (a title defaults to its id).
QList<AttachedDocumentRecord> rowsOf(const QString& text) {
    QList<AttachedDocumentRecord> rows;
    // Skipping empty parts makes "" an empty list; otherwise it would become one row with an empty
    // id.
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        AttachedDocumentRecord row;
        row.id = word.left(1);
        row.title = word.size() > 1 ? word.mid(1) : row.id;
        rows.append(row);
    }
    return rows;
}

} // namespace

// Each table row loads one list, swaps in another, and checks both the resulting rows and the
// signals that led there. The signals matter because a view keeps or rebuilds its delegates by
// them.
class KeyedRowModelTest : public QObject {
    Q_OBJECT

private slots:
    void reachesTheNewListRowByRow_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("reset");
        // Two rows into an empty model count as 2 insertions, so the model announces them one at a
        // time and not as one range.
        QTest::newRow("first rows") << ""
                                    << "a b" << 2 << 0 << 0 << false;
        QTest::newRow("one appended") << "a b"
                                      << "a b c" << 1 << 0 << 0 << false;
        QTest::newRow("one inserted first") << "b c"
                                            << "a b c" << 1 << 0 << 0 << false;
        QTest::newRow("one removed between") << "a b c"
                                             << "a c" << 0 << 1 << 0 << false;
        QTest::newRow("one changed") << "a b c"
                                     << "a b2 c" << 0 << 0 << 1 << false;
        // From a, b, c to z, a2, c, d: b is removed, z and d are inserted, a stays but takes the
        // title "2", and c is untouched, giving 2, 1 and 1.
        QTest::newRow("removed, inserted and changed") << "a b c"
                                                       << "z a2 c d" << 2 << 1 << 1 << false;
        QTest::newRow("all removed") << "a b"
                                     << "" << 0 << 2 << 0 << false;
        QTest::newRow("the same") << "a b"
                                  << "a b" << 0 << 0 << 0 << false;
        // The ids are the same, but c now stands before a and b. That takes a reset, with no row
        // signals beside it.
        QTest::newRow("reordered") << "a b c"
                                   << "c a b" << 0 << 0 << 0 << true;
    }
    void reachesTheNewListRowByRow() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        KeyedRowModel model("document");
        // Watches the model from the first load on and fails the test if a signal, index or row
        // count breaks the item model contract.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(before));

        // The spies are attached after the first load, so they count only the step from "before"
        // to "after".
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counted(&model, &KeyedRowModel::countChanged);
        model.setRows(rowsOf(after));

        QCOMPARE(model.roleNames().size(), 1);
        const int role = model.roleNames().key("document", -1);
        QList<AttachedDocumentRecord> rows;
        for (int index = 0; index < model.count(); ++index) {
            rows.append(model.data(model.index(index), role).value<AttachedDocumentRecord>());
        }
        QCOMPARE(rows, rowsOf(after));
        // QTEST compares with the named column of the current table row, so these columns need no
        // QFETCH.
        QTEST(int(inserted.count()), "inserted");
        QTEST(int(removed.count()), "removed");
        QTEST(int(changed.count()), "changed");
        QTEST(reset.count() == 1, "reset");
        // The count is announced once per new list, however many rows moved: 3 to 4 rows gives 1
        // signal despite two insertions and a removal, and 3 to 3 gives none, even on a reset.
        QCOMPARE(counted.count(), rowsOf(before).size() == rowsOf(after).size() ? 0 : 1);
    }
};

VANTOREL_APP_TEST(KeyedRowModelTest)
#include "KeyedRowModelTest.moc"

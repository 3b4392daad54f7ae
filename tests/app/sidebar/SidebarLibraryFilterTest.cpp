// The sidebar's library rows: the Matter's documents with their chat mark, and a change of the
// chat's documents notifying only the rows whose mark changed.
#include "KestrovaApp/mainwindow/SidebarLibraryFilter.h"
#include "KestrovaApp/state/RecordLists.h"
#include "tests/app/support/AppTestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

kestrova::Document documentIn(const std::string& id, const std::string& matterId) {
    const kestrova::Date at{100};
    return kestrova::Document(id, id + ".txt", "/tmp/" + id + ".txt", "txt", std::nullopt, 10,
                              "hash-" + id, 1, matterId, at, at);
}

} // namespace

class SidebarLibraryFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void marksFollowTheChatRowByRow() {
        DocumentListModel library;
        library.appendAll({documentIn("a", "m1"), documentIn("b", "m1"), documentIn("x", "m2"),
                           documentIn("c", "m1"), documentIn("d", "m1")});
        SidebarLibraryFilter rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setSource(&library);
        rows.setMatterId("m1");
        QCOMPARE(rows.count(), 4);
        const int role = rows.roleNames().key("isInChat", -1);
        QVERIFY(role >= 0);
        const auto marks = [&] {
            QString shown;
            for (int row = 0; row < rows.rowCount(); ++row) {
                shown += rows.index(row, 0).data(role).toBool() ? "+" : "-";
            }
            return shown;
        };
        QCOMPARE(marks(), QString("----"));

        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // A document of another Matter never shows, attached or not.
        rows.setChatDocumentIds({"a", "x"});
        QCOMPARE(marks(), QString("+---"));
        rows.setChatDocumentIds({"a", "c", "d"});
        QCOMPARE(marks(), QString("+-++"));
        QCOMPARE(changed.count(), 2);
        const auto last = changed.takeLast();
        QCOMPARE(last.at(0).toModelIndex().row(), 2);
        QCOMPARE(last.at(1).toModelIndex().row(), 3);
        QCOMPARE(last.at(2).value<QList<int>>(), QList<int>{role});
        // The same documents again, in another order: nothing to tell.
        rows.setChatDocumentIds({"d", "c", "a"});
        QCOMPARE(changed.count(), 1);

        // A row added to the Matter later reads its mark like the others.
        library.insert(0, documentIn("e", "m1"));
        rows.setChatDocumentIds({"e"});
        QCOMPARE(marks(), QString("+----"));
    }
};

VANTOREL_APP_TEST(SidebarLibraryFilterTest)
#include "SidebarLibraryFilterTest.moc"

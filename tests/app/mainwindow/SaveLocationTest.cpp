// What a save panel's typed name means: the file in the folder shown, an absolute or home path
// as typed, a folder to open, an existing file to ask about; and the folder a panel opens in.
#include "KestrovaApp/mainwindow/SaveLocation.h"
#include "tests/app/support/AppTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;

// Checks how a typed name, the folder shown and a home folder turn into a save target, using real
// files in a temporary folder. initTestCase lays out the tree once; the later tests share it
// through m_root and add nothing to it themselves. Rows name places with the marker ROOT or
// relative to the temporary folder, and placed() and at() turn them into real paths just before
// the call.
class SaveLocationTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    QString at(const QString& relative) const { return QDir(m_root.path()).filePath(relative); }
    // The text is taken by value because QString::replace changes it in place.
    // "ROOT/home/Report.txt" becomes that path under the temporary folder; text without the
    // marker, such as "~", comes back unchanged.
    QString placed(QString text) const { return text.replace("ROOT", m_root.path()); }

private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(at("home/Documents")));
        QVERIFY(QDir().mkpath(at("shown/sub")));
        QFile existing(at("shown/existing.md"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // Nothing here creates gone.md, so the link is there while QFile::exists on it answers
        // false.
        QVERIFY(QFile::link(at("shown/gone.md"), at("shown/dangling.md")));
    }

    void resolve_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path"); // "" = nothing to save
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("exists");

        QTest::newRow("name") << "Memo.md" << "ROOT/shown/Memo.md" << false << false;
        QTest::newRow("name kept exactly") << " Lease  v2.md" << "ROOT/shown/ Lease  v2.md" << false << false;
        QTest::newRow("name without a suffix") << "Memo" << "ROOT/shown/Memo" << false << false;
        QTest::newRow("existing file") << "existing.md" << "ROOT/shown/existing.md" << false << true;
        // Expected as existing although the target is missing: a check that only follows the link
        // would call the name free.
        QTest::newRow("broken link") << "dangling.md" << "ROOT/shown/dangling.md" << false << true;
        QTest::newRow("name in a subfolder") << "sub/Memo.md" << "ROOT/shown/sub/Memo.md" << false << false;
        QTest::newRow("name in the parent") << "../Memo.md" << "ROOT/Memo.md" << false << false;
        QTest::newRow("absolute path") << "ROOT/home/Report.txt" << "ROOT/home/Report.txt" << false << false;
        QTest::newRow("home path") << "~/Report.txt" << "ROOT/home/Report.txt" << false << false;
        // A folder that is there sets isFolder but leaves exists false, so exists speaks of a file
        // to replace.
        QTest::newRow("folder") << "sub" << "ROOT/shown/sub" << true << false;
        QTest::newRow("folder with a slash") << "ROOT/home/Documents/" << "ROOT/home/Documents" << true << false;
        QTest::newRow("home") << "~" << "ROOT/home" << true << false;
        // The trailing slash asks for a folder and there is none, so nothing can be saved; "Memo"
        // above, without a slash, is a new file.
        QTest::newRow("missing folder") << "missing/" << "" << false << false;
        QTest::newRow("empty") << "" << "" << false << false;
        QTest::newRow("only spaces") << "   " << "" << false << false;
    }
    void resolve() {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QFETCH(bool, isFolder);
        QFETCH(bool, exists);
        const SaveTarget expected{placed(path), isFolder, exists};
        QCOMPARE(SaveLocation::resolve(placed(typed), at("shown"), at("home")), expected);
    }

    void startFolder_data() {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("start");
        QTest::newRow("documents folder") << "home/Documents" << "home/Documents";
        QTest::newRow("documents missing") << "home/Dokumente" << "home";
        QTest::newRow("documents is a file") << "shown/existing.md" << "home";
        QTest::newRow("no documents folder known") << "" << "home";
    }
    void startFolder() {
        QFETCH(QString, documents);
        QFETCH(QString, start);
        // An empty name must bypass at(), which would join it to the temporary folder and so pass
        // a folder that does exist.
        QCOMPARE(SaveLocation::startFolder(documents.isEmpty() ? QString() : at(documents), at("home")),
                 at(start));
    }

    void replaceQuestionNamesTheFile() {
        QCOMPARE(SaveLocation::replaceQuestion(QUrl::fromLocalFile(at("shown/existing.md"))),
                 QString("\"existing.md\" already exists. Do you want to replace it?"));
    }
};

VANTOREL_APP_TEST(SaveLocationTest)
#include "SaveLocationTest.moc"

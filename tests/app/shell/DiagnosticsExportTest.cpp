// The diagnostics report saved from the application: gathered from the real state (settings,
// the library, the engine log in the data folder), written whole with a 0600 mode, holding no
// key; and a destination that cannot be written shows the error and leaves no file behind.
#include "KestrovaApp/state/AppState.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>

using namespace vantorel;

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in a folder, hidden files (a temporary file of the write) included.
QStringList namesIn(const std::filesystem::path& folder) {
    return QDir(QString::fromStdString(folder.string()))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// Asks for the report and saves it where the panel would have been answered.
void gatherAndSave(AppState& state, const std::filesystem::path& destination) {
    QSignalSpy ready(&state.maintenance(), &MaintenanceState::diagnosticsReportReady);
    QSignalSpy finished(&state.maintenance(), &MaintenanceState::diagnosticsExportFinished);
    state.presentDiagnosticsSavePanel();
    QVERIFY(ready.wait(20000));
    state.saveDiagnosticsReport(QUrl::fromLocalFile(QString::fromStdString(destination.string())));
    QVERIFY(finished.wait(20000));
}

} // namespace

class DiagnosticsExportTest : public QObject {
    Q_OBJECT

private slots:
    void savedReportDescribesTheStateWithoutSecrets() {
        test::ScriptedAppState scripted;
        const auto logFolder = scripted.fixture().folder() / "support" / "Vantorel" / "logs";
        std::filesystem::create_directories(logFolder);
        const std::string home = QDir::homePath().toStdString();
        std::ofstream(logFolder / "ollama.log")
            << "loading " << home << "/models/blob\n"
            << "auth: Authorization: Bearer sk-live-0123456789abcdef\n";
        AppState& state = scripted.build();
        test::importAndWait(state, {QString::fromStdString(
                                       test::corpusFile(test::corpus::jointFiling).string())});
        state.cloud().setApiKeyInput(QStringLiteral("sk-ant-secret-key-do-not-export"));

        const auto destination = scripted.fixture().folder() / "out" / "Vantorel-Diagnostics.txt";
        std::filesystem::create_directories(destination.parent_path());
        gatherAndSave(state, destination);

        QCOMPARE(state.statusMessage(), QStringLiteral("Exported diagnostics to Vantorel-Diagnostics.txt"));
        QCOMPARE(state.errorMessage(), QString());
        QCOMPARE(std::filesystem::status(destination).permissions() & std::filesystem::perms::all,
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const QString report = QString::fromStdString(readAll(destination));
        QVERIFY(report.startsWith(QStringLiteral("# Vantorel Diagnostics Report\nGenerated: ")));
        QVERIFY(report.contains(QStringLiteral("\nApp Version: " VANTOREL_VERSION "\n")));
        QVERIFY(report.contains(QStringLiteral("\nHardware RAM: 16.0 GB\n")));
        QVERIFY(report.contains(QStringLiteral("\nStrict Local Mode: Enabled\n")));
        QVERIFY(report.contains(QStringLiteral("\nDocuments: 1\nChunks: ")));
        QVERIFY(!report.contains(QStringLiteral("\nChunks: 0\n")));
        QVERIFY(report.contains(QStringLiteral("\n## Redacted Ollama Log Tail\n```\n")));
        QVERIFY(!report.contains(QString::fromStdString(home)));
        QVERIFY(report.contains(QStringLiteral("/models/blob")));
        QVERIFY(!report.contains(QStringLiteral("0123456789abcdef")));
        QVERIFY(!report.contains(QStringLiteral("sk-ant-secret")));
        QCOMPARE(namesIn(destination.parent_path()), QStringList{"Vantorel-Diagnostics.txt"});
    }

    void unwritableDestinationShowsTheErrorAndLeavesNoFile_data() {
        QTest::addColumn<QString>("blocker");     // made in the folder before the save
        QTest::addColumn<bool>("blockerIsFolder");
        QTest::addColumn<QString>("destination"); // relative to the folder
        QTest::newRow("inside a file") << "notes.txt" << false << "notes.txt/report.txt";
        QTest::newRow("onto a folder") << "Vantorel-Diagnostics.txt" << true
                                       << "Vantorel-Diagnostics.txt";
    }
    void unwritableDestinationShowsTheErrorAndLeavesNoFile() {
        QFETCH(QString, blocker);
        QFETCH(bool, blockerIsFolder);
        QFETCH(QString, destination);
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        const auto folder = scripted.fixture().folder() / "out";
        std::filesystem::create_directories(folder);
        if (blockerIsFolder) {
            std::filesystem::create_directory(folder / blocker.toStdString());
        } else {
            std::ofstream(folder / blocker.toStdString()) << "kept";
        }
        const QStringList before = namesIn(folder);

        gatherAndSave(state, folder / destination.toStdString());

        QVERIFY2(state.errorMessage().startsWith(QStringLiteral("Failed to export diagnostics: ")),
                 qPrintable(state.errorMessage()));
        QVERIFY(state.errorMessage().size() > QStringLiteral("Failed to export diagnostics: ").size());
        QCOMPARE(state.statusMessage(), QString());
        QCOMPARE(namesIn(folder), before);
        if (blockerIsFolder) {
            QVERIFY(std::filesystem::is_empty(folder / blocker.toStdString()));
        } else {
            QCOMPARE(readAll(folder / blocker.toStdString()), std::string("kept"));
        }
    }

    void cancelledPanelLeavesTheBannersAlone() {
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        QSignalSpy ready(&state.maintenance(), &MaintenanceState::diagnosticsReportReady);
        state.presentDiagnosticsSavePanel();
        QVERIFY(ready.wait(20000));
        state.discardDiagnosticsReport();
        // A save after the cancel has no report to write.
        state.saveDiagnosticsReport(QUrl::fromLocalFile(
            QString::fromStdString((scripted.fixture().folder() / "late.txt").string())));
        QCOMPARE(state.statusMessage(), QString());
        QCOMPARE(state.errorMessage(), QString());
        QVERIFY(!std::filesystem::exists(scripted.fixture().folder() / "late.txt"));
    }
};

VANTOREL_APP_TEST(DiagnosticsExportTest)
#include "DiagnosticsExportTest.moc"

// The information sheet in a chat window over a real update check: which parts of the Updates
// tab show in each state of the check (the check asked of an HTTPS fake release host on
// 127.0.0.1), Strict Local Mode stopping the check before any request, the Help menu's items,
// and the sheet opening on the asked tab and closing on Escape.
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include "KestrovaEngine/platform/HttpSession.h"
#include "tests/support/FakeReleaseHost.h"

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <memory>

// Builds an application state and a chat window over it, drives the state directly or through the
// window's QML objects, then compares what the items show with what the state reports and what the
// fake host was asked. SheetSetup holds host, state and window together; build has to run before
// an item is looked up, since the window is null until then. Data rows carry a function that
// prepares the host, and the declaration here makes that function type known to Qt's meta-type
// system, which QTest's data columns work through.
Q_DECLARE_METATYPE(std::function<void(kestrova::test::FakeReleaseHost&)>)

using namespace vantorel;
using test::QmlHarness;
using namespace std::chrono_literals;

namespace {

// A chat window over an AppState whose update checks trust the fake release host.
struct SheetSetup {
    // Declared before the host, whose initializer reads this path; members are destroyed in
    // reverse order, so the folder outlives the host.
    QTemporaryDir certificates;
    kestrova::test::FakeReleaseHost host{std::filesystem::path(certificates.path().toStdString())};
    test::AppStateFixture fixture;
    // Empty until build. Declared after the fixture, so the QML engine goes before the fixture
    // whose state it was given.
    std::unique_ptr<QmlHarness> harness;
    QQuickWindow* window = nullptr;

    SheetSetup() {
        // Set before build makes the state. The session trusts the host's own certificate
        // authority, without which the HTTPS connection to it would fail verification.
        fixture.environment().maintenance.updateSession = std::make_shared<kestrova::HttpSession>(
            kestrova::HttpSession::Configuration{host.certificates().authority});
    }
    // Strict Local Mode starts on, so both values are set explicitly, and before the window opens.
    // The window pointer is borrowed from the harness's scene.
    AppState& build(bool strictLocalMode) {
        AppState& state = fixture.build();
        state.setIsStrictLocalMode(strictLocalMode);
        harness = std::make_unique<QmlHarness>(state);
        window = harness->scene().openWindow({});
        return state;
    }
    // The path has to match the one the rows and tests register on the host.
    QString feed() const { return QString::fromStdString(host.url("localhost", "/feed.json")); }
    bool shown(const char* name) const { return QmlHarness::shownItem(window, name) != nullptr; }
    // The Help menu in a menu bar of the window, as the window holds it.
    QObject* helpMenu() {
        QQmlComponent component(&harness->engine());
        // C++ can read properties of the root object but not QML ids, so the menu is exposed as a
        // property of the bar.
        component.setData("import QtQuick.Controls\nimport Vantorel.Shell\n"
                          "MenuBar { readonly property Menu help: help; HelpMenu { id: help } }\n",
                          QUrl(QStringLiteral("qrc:/Vantorel/Shell/TestMenuBar.qml")));
        auto* bar = qobject_cast<QQuickItem*>(component.create());
        // QVERIFY returns without a value and can't be used in this function, so the QML errors
        // are logged and the caller verifies the pointer.
        if (!bar) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        // The visual parent puts the bar in the window's item tree.
        bar->setParentItem(window->contentItem());
        // The caller owns what create returns; the QObject parent hands the bar to the content
        // item, which deletes it with itself.
        bar->setParent(window->contentItem());
        // Its items, as its first opening makes them.
        QObject* menu = bar->property("help").value<QObject*>();
        QMetaObject::invokeMethod(menu, "makeItems");
        return menu;
    }
    // The menu's entries in order, separators included.
    static QList<QQuickItem*> entries(QObject* menu) {
        QList<QQuickItem*> found;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            // Stays null if the call fails. Nulls are kept so positions match the menu's; entry
            // skips them and the order test verifies each.
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
            found.append(entry);
        }
        return found;
    }
    static QObject* entry(QObject* menu, const QString& name) {
        for (QQuickItem* item : entries(menu)) {
            if (item && item->objectName() == name) {
                return item;
            }
        }
        return nullptr;
    }
    // The idle rows read updateStatusText through this while updateStatusBox is not among the
    // shown parts.
    QQuickItem* item(const char* name) const { return QmlHarness::item(window, name); }
};

} // namespace

// Each test makes its own fixture, and its own host where it needs one, so no check, route or open
// sheet carries over to another test or row.
class InformationSheetTest : public QObject {
    Q_OBJECT

private slots:
    void updatesTabShowsWhatTheCheckReached_data() {
        using Serve = std::function<void(kestrova::test::FakeReleaseHost&)>;
        QTest::addColumn<bool>("strict");
        QTest::addColumn<Serve>("serve"); // null: no check is started
        // False where the check is to be looked at while it runs; the test then waits only for the
        // request to arrive.
        QTest::addColumn<bool>("waitsForEnd");
        QTest::addColumn<QString>("status");
        // An exact set: a part from the test's list that shows without being named in the row
        // fails it. Order is free, as both sides are sorted.
        QTest::addColumn<QStringList>("shownParts");
        QTest::addColumn<int>("requests");

        const QStringList always{"checkForUpdatesButton", "currentVersionText", "diagnosticsRow"};
        const Serve feed = [](auto& host) {
            host.serveFile("/feed.json", "{\"tag_name\":\"v9.1.0\",\"notes\":\"Faster search.\","
                                         "\"download_url\":\"https://example.org/vantorel-9.1.0\"}");
        };
        // An empty function makes the test skip the check, so the wait flag has no effect in the
        // idle rows.
        QTest::newRow("idle") << false << Serve() << true << "" << always << 0;
        QTest::newRow("idle in Strict Local Mode")
            << true << Serve() << true << "" << (always + QStringList{"strictLocalNotice"}) << 0;
        // The feed is served here too, so zero requests show that the mode stopped the check, not
        // that there was nothing to fetch.
        QTest::newRow("blocked by Strict Local Mode")
            << true << feed << true << "Update checks are blocked while Strict Local Mode is enabled."
            << (always + QStringList{"strictLocalNotice", "updateStatusBox"}) << 0;
        // The slow answer keeps the check unfinished while the parts are compared.
        QTest::newRow("checking")
            << false
            << Serve([](auto& host) { host.trickle("/feed.json", " ", std::chrono::milliseconds(200)); })
            << false << "" << (always + QStringList{"updateProgress"}) << 1;
        QTest::newRow("newer version") << false << feed << true << "Version 9.1.0 is available."
                                       << (always + QStringList{"updateStatusBox", "releaseBox",
                                                                "downloadButton", "releaseNotesText"})
                                       << 1;
        // The version may come under another key and is filled up to three numbers, 9.0 to 9.0.0.
        // An http link gives no download button, and notes of only whitespace are not shown.
        QTest::newRow("newer, http download and blank notes")
            << false
            << Serve([](auto& host) {
                   host.serveFile("/feed.json", "{\"version\":\"9.0\",\"notes\":\" \\n\\t \","
                                                "\"download_url\":\"http://example.org/get\"}");
               })
            << true << "Version 9.0.0 is available."
            << (always + QStringList{"updateStatusBox", "releaseBox"}) << 1;
        // The scheme is matched without regard to case, and a feed without notes shows no notes.
        QTest::newRow("newer, download scheme in capitals")
            << false
            << Serve([](auto& host) {
                   host.serveFile("/feed.json", "{\"tag_name\":\"9.2.0\","
                                                "\"download_url\":\"HTTPS://example.org/get\"}");
               })
            << true << "Version 9.2.0 is available."
            << (always + QStringList{"updateStatusBox", "releaseBox", "downloadButton"}) << 1;
        // Holds as long as the build's own version is not older than 0.0.1.
        QTest::newRow("up to date")
            << false
            << Serve([](auto& host) { host.serveFile("/feed.json", "{\"tag_name\":\"0.0.1\"}"); })
            << true << "You're up to date (v" VANTOREL_VERSION "; latest v0.0.1)."
            << (always + QStringList{"updateStatusBox"}) << 1;
        QTest::newRow("feed missing")
            << false << Serve([](auto& host) { host.status("/feed.json", 404); }) << true
            << "Update check failed with HTTP status 404."
            << (always + QStringList{"updateStatusBox"}) << 1;
    }

    void updatesTabShowsWhatTheCheckReached() {
        using Serve = std::function<void(kestrova::test::FakeReleaseHost&)>;
        QFETCH(bool, strict);
        QFETCH(Serve, serve);
        QFETCH(bool, waitsForEnd);
        QFETCH(QString, status);
        QFETCH(QStringList, shownParts);
        QFETCH(int, requests);

        SheetSetup setup;
        AppState& state = setup.build(strict);
        state.setActiveCommercialSheet(CommercialSheetTab::updates);
        QTRY_VERIFY(setup.shown("checkForUpdatesButton"));
        if (serve) {
            // The route must exist before the check asks for it.
            serve(setup.host);
            QSignalSpy changed(&state.maintenance(), &MaintenanceState::updateStateChanged);
            state.checkForUpdates(setup.feed());
            // True for the blocked row as well: the mode's refusal arrives later through the event
            // loop, not inside the call.
            QVERIFY(state.maintenance().isCheckingForUpdates());
            if (waitsForEnd) {
                QTRY_VERIFY_WITH_TIMEOUT(!state.maintenance().isCheckingForUpdates(), 20000);
            } else {
                QTRY_COMPARE(int(setup.host.requestedPaths().size()), 1);
            }
        }

        // Every part named in a row must be listed here, or that row can't match.
        const QStringList parts{"checkForUpdatesButton", "currentVersionText", "diagnosticsRow",
                                "strictLocalNotice", "updateProgress", "updateStatusBox",
                                "releaseBox", "downloadButton", "releaseNotesText"};
        QStringList shown;
        for (const QString& part : parts) {
            if (setup.shown(part.toUtf8().constData())) {
                shown.append(part);
            }
        }
        std::sort(shown.begin(), shown.end());
        std::sort(shownParts.begin(), shownParts.end());
        QCOMPARE(shown, shownParts);
        QCOMPARE(setup.item("updateStatusText")->property("text").toString(), status);
        // The button stays shown during a check but is disabled, as the checking row has it.
        QCOMPARE(setup.item("checkForUpdatesButton")->isEnabled(), !state.maintenance().isCheckingForUpdates());
        QCOMPARE(int(setup.host.requestedPaths().size()), requests);
        QCOMPARE(setup.item("currentVersionText")->property("text").toString(),
                 QStringLiteral("Current version: v" VANTOREL_VERSION));
    }

    void secondStartWhileCheckingChangesNothing() {
        SheetSetup setup;
        AppState& state = setup.build(false);
        setup.host.trickle("/feed.json", " ", std::chrono::milliseconds(200));
        state.checkForUpdates(setup.feed());
        QTRY_COMPARE(int(setup.host.requestedPaths().size()), 1);

        // Made after the first check is under way, so it counts only what the two further calls
        // emit.
        QSignalSpy changed(&state.maintenance(), &MaintenanceState::updateStateChanged);
        state.checkForUpdates(setup.feed());
        // An address that would be refused on its own changes nothing either, so the running check
        // is considered before the address.
        state.checkForUpdates(QStringLiteral("http://example.org/feed.json"));

        QVERIFY(state.maintenance().isCheckingForUpdates());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(int(setup.host.requestedPaths().size()), 1);
    }

    // The last two have the right scheme but an empty host and a space in the host; all three get
    // the same message.
    void feedAddressThatIsNotHttpsIsRefusedBeforeAnyCheck_data() {
        QTest::addColumn<QString>("feed");
        QTest::newRow("http") << "http://127.0.0.1/feed.json";
        QTest::newRow("no host") << "https:///feed.json";
        QTest::newRow("not an address") << "https://exa mple.org/feed.json";
    }
    void feedAddressThatIsNotHttpsIsRefusedBeforeAnyCheck() {
        QFETCH(QString, feed);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // Strict Local Mode is on by default: the address is judged first.
        QVERIFY(state.isStrictLocalMode());
        state.checkForUpdates(feed);
        // No event loop has run since the call, so the refusal has to happen inside it.
        QVERIFY(!state.maintenance().isCheckingForUpdates());
        QCOMPARE(state.maintenance().updateStatusMessage(), QStringLiteral("Update feed URL must use HTTPS."));
        QVERIFY(!state.maintenance().availableUpdateInfo().found);
    }

    void helpMenuHoldsItsItemsInOrderAndChecksOnTheUpdatesTab() {
        SheetSetup setup;
        AppState& state = setup.build(true);
        QObject* menu = setup.helpMenu();
        QVERIFY(menu);
        QCOMPARE(menu->property("title").toString(), QStringLiteral("&Help"));
        QStringList titles;
        for (QQuickItem* item : SheetSetup::entries(menu)) {
            QVERIFY(item);
            const QString text = item->property("text").toString();
            // A separator has no text and is written as a dash.
            titles.append(text.isEmpty() ? QStringLiteral("-") : text);
        }
        QCOMPARE(titles, (QStringList{"Welcome Tour...", "-", "Check for Updates...", "-",
                                      "Export Diagnostics Bundle...", "-", "Privacy Policy",
                                      "Terms of Use", "-", "About Vantorel"}));

        // Strict Local Mode is on: the check is blocked in the sheet it opened, with no request.
        QObject* check = SheetSetup::entry(menu, QStringLiteral("checkForUpdatesItem"));
        QVERIFY(check);
        // Emits the item's signal by name, as choosing it would, without opening the menu.
        QVERIFY(QMetaObject::invokeMethod(check, "triggered"));
        QCOMPARE(state.activeCommercialSheet(), CommercialSheetTab::updates);
        QTRY_COMPARE(state.maintenance().updateStatusMessage(),
                     QStringLiteral("Update checks are blocked while Strict Local Mode is enabled."));
        QTRY_VERIFY(setup.shown("updateStatusBox"));
        QVERIFY(setup.host.requestedPaths().empty());
    }

    void exportFromTheMenuAndTheSheetOpensTheSavePanelOnTheGatheredReport() {
        SheetSetup setup;
        AppState& state = setup.build(true);
        QObject* menu = setup.helpMenu();
        QVERIFY(menu);
        auto* menuDialog = menu->property("saveDialog").value<QObject*>();
        QVERIFY(menuDialog);
        QObject* exportItem = SheetSetup::entry(menu, QStringLiteral("exportDiagnosticsItem"));
        QVERIFY(exportItem);

        // Connected before the trigger. The wait below counts only emissions after it begins, so
        // the report has to arrive through the event loop, not inside the trigger.
        QSignalSpy ready(&state.maintenance(), &MaintenanceState::diagnosticsReportReady);
        QVERIFY(QMetaObject::invokeMethod(exportItem, "triggered"));
        // The menu's export opens no sheet, only its panel once the report is there.
        QVERIFY(ready.wait(20000));
        QTRY_VERIFY(menuDialog->property("visible").toBool());
        QVERIFY(!state.activeCommercialSheet());
        QVERIFY(QMetaObject::invokeMethod(menuDialog, "reject"));
        QTRY_VERIFY(!menuDialog->property("visible").toBool());

        // The sheet's button, with full paths typed into the panel's name field: a file inside
        // a file fails and leaves nothing; a path elsewhere than the folder shown is saved.
        const auto folder = setup.fixture.folder() / "out";
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the export.
        std::ofstream(folder / "notes.txt") << "kept";
        state.setActiveCommercialSheet(CommercialSheetTab::updates);
        QTRY_VERIFY(setup.shown("exportDiagnosticsButton"));
        auto* sheetDialog = setup.window->findChild<QObject*>(QStringLiteral("sheetSaveDialog"));
        QVERIFY(sheetDialog);
        QSignalSpy finished(&state.maintenance(), &MaintenanceState::diagnosticsExportFinished);
        // Returns false at the first step that fails. A true result means only that the export
        // ended: the signal comes for failures too, and the messages tell which.
        const auto saveTyped = [&](const std::filesystem::path& typed) {
            QMetaObject::invokeMethod(setup.item("exportDiagnosticsButton"), "clicked");
            if (!QTest::qWaitFor([&] { return sheetDialog->property("opened").toBool(); })) {
                return false;
            }
            auto* content = sheetDialog->property("contentItem").value<QQuickItem*>();
            QQuickItem* field = QmlHarness::item(content, QStringLiteral("savePanelNameField"));
            return field && field->setProperty("text", QString::fromStdString(typed.string())) &&
                   QMetaObject::invokeMethod(sheetDialog, "save") && finished.wait(20000);
        };

        QVERIFY(saveTyped(folder / "notes.txt" / "report.txt"));
        QVERIFY2(state.errorMessage().startsWith(QStringLiteral("Failed to export diagnostics: ")),
                 qPrintable(state.statusMessage()));
        // Hidden entries are listed too, so a leftover partial file would show.
        QCOMPARE(QDir(QString::fromStdString(folder.string()))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"notes.txt"});

        QVERIFY(saveTyped(folder / "report.txt"));
        QCOMPARE(state.statusMessage(), QStringLiteral("Exported diagnostics to report.txt"));
        std::ifstream written(folder / "report.txt");
        std::string firstLine;
        std::getline(written, firstLine);
        QCOMPARE(QString::fromStdString(firstLine), QStringLiteral("# Vantorel Diagnostics Report"));
    }

    void sheetOpensOnTheAskedTabAndClosesOnEscape() {
        SheetSetup setup;
        AppState& state = setup.build(true);
        // Made when a tab is asked for, gone once closed.
        QVERIFY(!setup.window->findChild<QObject*>(QStringLiteral("informationSheet")));

        state.setActiveCommercialSheet(CommercialSheetTab::terms);
        QPointer<QObject> sheet;
        // Looked up anew on each poll, since the sheet is made only after the tab is asked for.
        QTRY_VERIFY((sheet = setup.window->findChild<QObject*>(QStringLiteral("informationSheet"))) &&
                    sheet->property("opened").toBool());
        QVERIFY(QmlHarness::item(setup.window, "tab terms")->property("checked").toBool());
        QVERIFY(setup.shown("termsTab"));

        // A tab asked for while the sheet is open is selected.
        state.setActiveCommercialSheet(CommercialSheetTab::privacy);
        QTRY_VERIFY(QmlHarness::item(setup.window, "tab privacy")->property("checked").toBool());
        QVERIFY(setup.shown("privacyTab"));

        setup.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(setup.window));
        QTest::keyClick(setup.window, Qt::Key_Escape);
        // Closed may mean deleted, which sets the QPointer to null, or still there but not opened.
        QTRY_VERIFY(!sheet || !sheet->property("opened").toBool());
        QVERIFY(!state.activeCommercialSheet());
    }

    void updatesTabScreenshot() {
        SheetSetup setup;
        AppState& state = setup.build(false);
        // The doubled backslash leaves an escape for the JSON parser, which makes it a line break
        // in the notes.
        setup.host.serveFile("/feed.json",
                             "{\"tag_name\":\"v9.1.0\",\"download_url\":\"https://example.org/get\","
                             "\"notes\":\"Faster search across large Matters.\\n- Fixed citation "
                             "chips for spreadsheet rows.\\n- The library counts chunks quicker.\"}");
        state.setActiveCommercialSheet(CommercialSheetTab::updates);
        state.checkForUpdates(setup.feed());
        QTRY_VERIFY_WITH_TIMEOUT(setup.shown("releaseBox"), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(setup.window));
        // A fixed name, so each run overwrites the last picture; nothing compares its pixels.
        const QString path = QDir::temp().filePath(QStringLiteral("vantorel-updates.png"));
        QVERIFY(setup.window->grabWindow().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
};

VANTOREL_APP_TEST(InformationSheetTest)
#include "InformationSheetTest.moc"

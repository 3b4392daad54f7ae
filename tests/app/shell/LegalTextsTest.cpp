// The legal tabs of the information sheet: the built-in texts, a text file in the share folder
// that replaces one (read again each time its tab is shown), and the line rules of the sheet's
// renderer.
#include "KestrovaApp/shell/InformationSheetLegalLines.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocument>

#include <filesystem>
#include <fstream>

using namespace vantorel;
using test::QmlHarness;

namespace {

// The texts of the shown title, subheadings and body lines of a legal tab, in order.
QStringList shownLines(QQuickItem* tab) {
    QStringList lines;
    QQuickItem* column = QmlHarness::item(tab, QStringLiteral("legalLines"));
    if (!column) {
        return lines;
    }
    for (QQuickItem* row : column->childItems()) {
        for (QQuickItem* part : row->childItems()) {
            if (!part->isVisible()) {
                continue;
            }
            if (part->objectName() == QStringLiteral("legalBody")) {
                // A body line is rich text: what it reads as.
                QTextDocument document;
                document.setHtml(part->property("text").toString());
                lines.append("legal body: " + document.toPlainText());
            } else if (part->objectName().startsWith(QStringLiteral("legal "))) {
                lines.append(part->objectName() + ": " + part->property("text").toString());
            }
        }
    }
    return lines;
}

QString firstTitle(QQuickItem* tab) {
    for (const QString& line : shownLines(tab)) {
        if (line.startsWith(QStringLiteral("legal title: "))) {
            return line.mid(13);
        }
    }
    return {};
}

} // namespace

class LegalTextsTest : public QObject {
    Q_OBJECT

private slots:
    void shareFolderTextReplacesTheBuiltInOneOnEveryShowing() {
        test::AppStateFixture fixture;
        const auto share = fixture.folder() / "share" / "vantorel";
        std::filesystem::create_directories(share);
        fixture.environment().maintenance.legalShareFolder = share;
        std::ofstream(share / "PRIVACY.md") << "\n\n# Firm Privacy Notice\n\nPlain words.\n\n";
        AppState& state = fixture.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        // The sheet's contents join the window's tree when it opens.
        state.setActiveCommercialSheet(CommercialSheetTab::privacy);
        QTRY_VERIFY(QmlHarness::item(window, "privacyTab"));
        QQuickItem* privacy = QmlHarness::item(window, "privacyTab");
        QQuickItem* terms = QmlHarness::item(window, "termsTab");
        QTRY_COMPARE(shownLines(privacy),
                     (QStringList{"legal title: Firm Privacy Notice", "legal body: Plain words."}));

        // No TERMS.md: the built-in terms, whose support line names the build's address.
        state.setActiveCommercialSheet(CommercialSheetTab::terms);
        QTRY_COMPARE(firstTitle(terms), QStringLiteral("Vantorel Terms of Use"));

        std::ofstream(share / "PRIVACY.md", std::ios::trunc) << "# Revised Notice\n";
        state.setActiveCommercialSheet(CommercialSheetTab::privacy);
        QTRY_COMPARE(firstTitle(privacy), QStringLiteral("Revised Notice"));

        // A blank file falls back to the built-in policy.
        std::ofstream(share / "PRIVACY.md", std::ios::trunc) << " \n\t\n";
        state.setActiveCommercialSheet(CommercialSheetTab::terms);
        state.setActiveCommercialSheet(CommercialSheetTab::privacy);
        QTRY_COMPARE(firstTitle(privacy), QStringLiteral("Vantorel Privacy Policy"));
        QVERIFY(shownLines(privacy).join('\n').contains(QStringLiteral("system keyring")));
        // For a person to look at; never part of the repository.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString path = QDir::temp().filePath(QStringLiteral("vantorel-privacy.png"));
        QVERIFY(window->grabWindow().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

    void linesFollowTheSheetsRules() {
        InformationSheetLegalLines lines;
        QAbstractItemModelTester tester(&lines);
        lines.setMarkdown(QStringLiteral("# Title\n\n\n  - **Label:** text\n## Section\r\n### three\n"
                                         "#tag\n\t## indented\n[site](https://example.org) <b>x</b>"));
        using Kind = InformationSheetLegalLines::Kind;
        struct Row {
            Kind kind;
            const char* text;
        };
        const Row expected[] = {
            {Kind::Title, "Title"},
            {Kind::Spacer, ""},
            {Kind::Spacer, ""},
            {Kind::Body, "\u2022 **Label:** text"},
            {Kind::Heading, "Section"},
            {Kind::Body, "### three"},
            {Kind::Body, "#tag"},
            {Kind::Heading, "indented"},
            {Kind::Body, "[site](https://example.org) <b>x</b>"},
        };
        QCOMPARE(lines.count(), int(std::size(expected)));
        for (int row = 0; row < lines.count(); ++row) {
            const QModelIndex at = lines.index(row);
            QCOMPARE(at.data(InformationSheetLegalLines::kindRole).toInt(),
                     static_cast<int>(expected[row].kind));
            QCOMPARE(at.data(InformationSheetLegalLines::textRole).toString(),
                     QString::fromUtf8(expected[row].text));
        }
        QVERIFY(lines.index(3).data(InformationSheetLegalLines::htmlRole).toString().contains(
            QStringLiteral("<b>")));
        const QString last = lines.index(8).data(InformationSheetLegalLines::htmlRole).toString();
        QVERIFY(last.contains(QStringLiteral("href=\"https://example.org\"")));
        QVERIFY(last.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));

        // Only web links open: a citation link or a file has no business in a legal text.
        for (const char* link : {"kestrova://cite/1", "file:///etc/passwd", "javascript:alert(1)"}) {
            QVERIFY(!lines.activateLink(QString::fromUtf8(link)));
        }
    }
};

VANTOREL_APP_TEST(LegalTextsTest)
#include "LegalTextsTest.moc"

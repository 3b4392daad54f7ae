// Which documents a window's chat reads: attaching and detaching through the popover, the
// placeholder and the bar's chips, over a real library of corpus documents; the texts the
// three views show; and a window whose session id names no session.
#include "KestrovaApp/mainwindow/DocumentChoice.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/support/ScriptedInferenceService.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vantorel;

namespace {

template <typename Record> QStringList idsOf(const QList<Record>& records) {
    QStringList ids;
    for (const Record& record : records) {
        ids.append(record.id);
    }
    return ids;
}

QStringList selectedIds(const QList<DocumentPickRecord>& rows) {
    QStringList ids;
    for (const DocumentPickRecord& row : rows) {
        if (row.isSelected) {
            ids.append(row.id);
        }
    }
    return ids;
}

} // namespace

class DocumentChoiceTest : public QObject {
    Q_OBJECT

    test::ScriptedAppState m_scripted;
    QStringList m_library; // the Matter's documents, in library order

    // A choice over a fresh session of the active Matter (or over `sessionId` as given).
    struct Window {
        std::string sessionId;
        std::string matterId;
        WindowViewState viewState{{}, std::nullopt};
        std::unique_ptr<DocumentChoice> choice;
    };
    std::unique_ptr<Window> window(std::optional<std::string> sessionId = std::nullopt,
                                   std::optional<std::string> matterId = std::nullopt) {
        AppState& state = m_scripted.state();
        auto made = std::make_unique<Window>();
        made->matterId = matterId.value_or(state.activeMatterId().toStdString());
        made->sessionId = sessionId ? *sessionId
                                    : state.createSession("Chat", {}, made->matterId, false).id;
        Window* raw = made.get();
        made->choice = std::make_unique<DocumentChoice>(
            state, made->viewState, [raw] { return raw->sessionId; },
            [raw] { return raw->matterId; });
        return made;
    }

private slots:
    void initTestCase() {
        AppState& state = m_scripted.build();
        QStringList paths;
        for (const char* file : {test::corpus::jointFiling, test::corpus::maintenanceAgreement}) {
            paths.append(QString::fromStdString(test::corpusFile(file).string()));
        }
        QVERIFY(!test::importAndWait(state, paths).isEmpty());
        for (const auto& document : state.documents(state.activeMatterId().toStdString())) {
            m_library.append(QString::fromStdString(document.id));
        }
        QCOMPARE(m_library.size(), 2);
    }

    void attachAndDetach_data() {
        // Steps: "toggle N" (a popover or pick-list row, or a chip's cross: document N of the
        // library), "all", "clear"; then the documents attached, by library position.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("attached");
        QTest::newRow("a row attaches") << QStringList{"toggle 1"} << QList<int>{1};
        QTest::newRow("a second toggle detaches") << QStringList{"toggle 1", "toggle 1"} << QList<int>{};
        QTest::newRow("All takes every document in library order")
            << QStringList{"toggle 1", "all"} << QList<int>{0, 1};
        QTest::newRow("All twice changes nothing") << QStringList{"all", "all"} << QList<int>{0, 1};
        QTest::newRow("Clear detaches all") << QStringList{"all", "clear"} << QList<int>{};
        QTest::newRow("a chip's cross detaches only its own")
            << QStringList{"all", "toggle 0"} << QList<int>{1};
    }
    void attachAndDetach() {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, attached);
        auto w = window();
        QSignalSpy changed(w->choice.get(), &DocumentChoice::changed);
        for (const QString& step : steps) {
            if (step == "all") {
                w->choice->attachAll();
            } else if (step == "clear") {
                w->choice->detachAll();
            } else {
                w->choice->toggle(m_library.at(step.section(' ', 1).toInt()));
            }
        }
        QStringList expected;
        for (int position : attached) {
            expected.append(m_library.at(position));
        }
        // The bar, the popover's check marks and the placeholder all read the same list.
        QCOMPARE(idsOf(w->choice->attachedDocuments()), expected);
        QCOMPARE(selectedIds(w->choice->matterDocuments()), expected);
        QCOMPARE(idsOf(w->choice->matterDocuments()), m_library);
        QCOMPARE(w->choice->includeAllText(), QString("Include All (2)"));
        QVERIFY(changed.count() >= 1);
    }

    // A question renames and re-dates its chat: what the views show stays, so nothing tells
    // them to rebuild their rows (with thousands of documents that rebuild took seconds).
    void aChangeOfTheChatAloneAnnouncesNothing() {
        auto w = window();
        AppState& state = m_scripted.state();
        w->choice->attachAll();
        state.setPreflightThresholdValue(-1);
        QSignalSpy changed(w->choice.get(), &DocumentChoice::changed);
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        const auto before = *state.session(w->sessionId);
        m_scripted.service().enqueue(kestrova::test::InferenceScript().content("An answer."));
        QVERIFY(state.enqueueMessageRun("Which clause governs notice?",
                                        QString::fromStdString(w->sessionId), true));
        QVERIFY(ended.wait(10000));
        QVERIFY(state.session(w->sessionId)->updatedAt != before.updatedAt);
        QCOMPARE(changed.count(), 0);
        w->choice->toggle(m_library.at(0));
        QCOMPARE(changed.count(), 1);
    }

    void viewTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pdf counts pages") << DocumentChoice::detailLine("pdf", 4) << "PDF • 4 pages";
        QTest::newRow("only lower-case pdf counts pages")
            << DocumentChoice::detailLine("PDF", 4) << "PDF • 4 sections";
        QTest::newRow("other types count sections")
            << DocumentChoice::detailLine("docx", 1) << "DOCX • 1 sections";
        QTest::newRow("one document") << DocumentChoice::readyText(1)
                                      << "Ready to chat about 1 selected document";
        QTest::newRow("two documents") << DocumentChoice::readyText(2)
                                       << "Ready to chat about 2 selected documents";
    }
    void viewTexts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void chipsNameTheirDocumentAndShowIt() {
        auto w = window();
        w->choice->attachAll();
        const auto documents = m_scripted.state().documentsFor(w->sessionId);
        const AttachedDocumentRecord chip = w->choice->attachedDocuments().at(1);
        const QString title = QString::fromStdString(documents.at(1).title);
        QCOMPARE(chip.removeHelp, "Remove " + title + " from this chat");
        QCOMPARE(w->choice->attachedTitles(),
                 QString::fromStdString(documents.at(0).title) + " • " + title);
        QCOMPARE(w->choice->readyText(), QString("Ready to chat about 2 selected documents"));

        w->choice->showDocument(chip.id);
        QVERIFY(w->viewState.activeViewerDocument());
        QCOMPARE(w->viewState.activeViewerDocument()->id, documents.at(1).id);
        QVERIFY(!w->viewState.activeCitationTarget());
    }

    void aSessionIdNamingNoSessionPassesItOnUnchanged() {
        AppState& state = m_scripted.state();
        const auto sessions = state.sessionList();
        auto w = window(std::string("no-such-session"));
        w->choice->attachAll();
        w->choice->toggle(m_library.at(0));
        QVERIFY(selectedIds(w->choice->matterDocuments()).isEmpty());
        QVERIFY(w->choice->attachedDocuments().isEmpty());
        QCOMPARE(state.sessionList(), sessions);
    }

    void aMatterWithoutDocumentsOffersOnlyUpload() {
        AppState& state = m_scripted.state();
        const std::string matter = state.createMatter(std::string("Smith v. Acme"), false).id;
        auto w = window(std::nullopt, matter);
        QVERIFY(w->choice->matterDocuments().isEmpty());
        QCOMPARE(w->choice->matterName(), QString("Smith v. Acme"));
        QCOMPARE(w->choice->noFilesText(),
                 QString("No files in 'Smith v. Acme' yet. Upload a PDF, Word, Excel, PowerPoint, "
                         "or Markdown file below."));
        QCOMPARE(w->choice->pickListHeader(), QString("Or pick from 'Smith v. Acme' files:"));
        // A document of another Matter is not this chat's to read.
        w->choice->toggle(m_library.at(0));
        QVERIFY(w->choice->attachedDocuments().isEmpty());
    }

    // A file imported into the shown chat joins the Matter's library and the chat in one turn:
    // the views hear of it once, not once for each (each notice rebuilds their rows).
    void anImportIntoTheChatIsAnnouncedOnce() {
        AppState& state = m_scripted.state();
        const std::string matter = state.createMatter(std::string("Doe v. Roe"), false).id;
        auto w = window(std::nullopt, matter);
        QSignalSpy changed(w->choice.get(), &DocumentChoice::changed);
        const QString path =
            QString::fromStdString(test::corpusFile(test::corpus::jointFiling).string());
        const QString document =
            test::importAndWait(state, {path}, QString::fromStdString(w->sessionId));
        QVERIFY(!document.isEmpty());
        QTRY_COMPARE(idsOf(w->choice->attachedDocuments()), QStringList{document});
        QCOMPARE(selectedIds(w->choice->matterDocuments()), QStringList{document});
        QCOMPARE(changed.count(), 1);
    }

    void thePopoverToggles() {
        auto w = window();
        QSignalSpy shown(w->choice.get(), &DocumentChoice::isShowingDocSelectorPopoverChanged);
        w->choice->toggleDocSelectorPopover();
        QVERIFY(w->choice->isShowingDocSelectorPopover());
        w->choice->toggleDocSelectorPopover();
        QVERIFY(!w->choice->isShowingDocSelectorPopover());
        w->choice->toggleDocSelectorPopover();
        w->choice->closeForUpload();
        QVERIFY(!w->choice->isShowingDocSelectorPopover());
        QCOMPARE(shown.count(), 4);
    }

    // Last: it takes a document out of the shared library.
    void aDeletedDocumentLeavesTheChat() {
        auto w = window();
        w->choice->attachAll();
        QSignalSpy changed(w->choice.get(), &DocumentChoice::changed);
        m_scripted.state().deleteDocument(m_library.at(0));
        QTRY_COMPARE(idsOf(w->choice->attachedDocuments()), QStringList{m_library.at(1)});
        QVERIFY(changed.count() > 0);
        QCOMPARE(idsOf(w->choice->matterDocuments()), QStringList{m_library.at(1)});
    }
};

VANTOREL_APP_TEST(DocumentChoiceTest)
#include "DocumentChoiceTest.moc"

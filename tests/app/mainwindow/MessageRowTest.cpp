// A message row as the transcript shows it: what an answer shows while its reasoning and its
// text arrive, which of two copied answers carries the mark, and the retry offered under an
// answer cut off at its output limit; an answer's Markdown rendered with its code block and a
// citation link that opens the passage, and a code block whose "Copied" outlives the answer's
// growth; and rows that have their final height as they are made.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RecordModes.h"
#include "KestrovaApp/state/RecordValues.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace vantorel;
using kestrova::test::InferenceScript;
using test::clickAtCentre;
using test::QmlHarness;
using test::saveScreenshot;
using test::shownTexts;

namespace {

// The first item of that name under `root` that is shown (every row keeps both parts of a
// block, one hidden).
QQuickItem* shownIn(QQuickItem* root, const char* name) {
    // QmlHarness::items also returns hidden matches, so the choice is made here. isVisible is Qt's
    // effective visibility: an item whose parent is hidden counts as hidden too.
    for (QQuickItem* item : QmlHarness::items(root, name)) {
        if (item->isVisible()) {
            return item;
        }
    }
    // Null covers both cases, no item of that name and only hidden ones. A caller that follows the
    // pointer must know that the part is shown.
    return nullptr;
}

// False does not tell whether the row lacks the part or merely hides it; the tests below treat the
// two alike.
bool shown(QQuickItem* root, const char* name) { return shownIn(root, name) != nullptr; }

// The row takes its role as a plain int, so the enum values are cast once here, for the property
// maps and for the comparisons with a case's role.
constexpr int user = static_cast<int>(MessageRole::Value::User);
constexpr int assistant = static_cast<int>(MessageRole::Value::Assistant);

// The badge title is written twice because the record and its anchor each have a field for it.
// Fields not named here keep their defaults.
CitationRecord citation(qlonglong sourceIndex, const char* documentTitle, const char* snippet,
                        CitationKind::Value kind, const char* badgeTitle) {
    CitationRecord record;
    record.sourceIndex = sourceIndex;
    record.documentTitle = documentTitle;
    record.snippet = snippet;
    record.anchor.kind = kind;
    record.anchor.badgeTitle = badgeTitle;
    record.badgeTitle = badgeTitle;
    return record;
}

// The QVariant holds the same list type as the filled list in rowHeightIsFinalAsItIsMade, so the
// property gets one type whether or not there are citations.
QVariant noCitations() { return QVariant::fromValue(QList<CitationRecord>{}); }


// A window over a state whose questions run at once, without the confirmation card.
struct Window {
    // The steps depend on each other: the harness is built on the state that build() returns, the
    // window is opened in the harness's scene, and controller 0 is asked for once that window has
    // been opened.
    Window() {
        // Set before build(), so the value is in place whenever the state reads it.
        scripted.fixture().userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        harness = std::make_unique<QmlHarness>(scripted.build());
        window = harness->scene().openWindow({});
        controller = harness->scene().controller(0);
    }
    // Sends a question through the controller, as text set and then submitted. It returns without
    // waiting for the answer, so a test enqueues its script first and afterwards waits for
    // generation or for the text. Questions take the scripts in the order in which they were
    // enqueued.
    void ask(const QString& question) {
        controller->setInputText(question);
        controller->submitMessage();
    }

    // Declared before the harness on purpose: members are destroyed in reverse order, so the
    // harness goes while the state it was built on still exists.
    test::ScriptedAppState scripted;
    std::unique_ptr<QmlHarness> harness;
    // Both pointers are borrowed from the harness's scene and are not deleted here. Each test
    // verifies the window before it goes on.
    QQuickWindow* window = nullptr;
    MainWindowController* controller = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test, and each one makes its own Window, so sessions and
// scripts do not carry over. The clipboard belongs to the whole application, so a test reads it
// only after a copy of its own.
class MessageRowTest : public QObject {
    Q_OBJECT

private slots:
    // Works in two parts. While the session is held in generation, rows are made by hand with
    // fixed properties, one for each stage of an answer; then the stream is released and the row
    // that the transcript made itself is checked.
    void answerShowsWhatHasArrived() {
        Window w;
        QVERIFY(w.window);
        // The stream waits after its reasoning, so the session is generating meanwhile.
        w.scripted.service().enqueue(
            InferenceScript().thinking("Reading clause 4.").hold().content("Thirty days."));
        w.ask("How much notice?");
        // The script has reached its hold, so the session stays in generation however long the
        // cases below take. The controller may learn of it a little later, which is why the next
        // check retries.
        QVERIFY(w.scripted.service().waitUntilHeld(1, std::chrono::seconds(30)));
        QTRY_VERIFY(w.controller->isGenerating());

        // The flags are expected visibilities: dots for the placeholder, disclosure for the
        // reasoning block, answerAndCopy for the answer text and its copy button together. The
        // title is compared only where the disclosure is expected, so the other cases leave it
        // empty.
        struct Case {
            const char* name;
            int role;
            const char* content;
            const char* thinking;
            bool hasThinking;
            bool dots;
            bool disclosure;
            const char* title;
            bool answerAndCopy;
        };
        // The second case is the subtle one: with hasThinking true the dots go, yet reasoning made
        // of blanks only opens no block, so neither is shown. The last two assistant cases differ
        // only in content: the first word of the answer changes the title to "Thought Process"
        // although the session is still generating.
        const Case cases[] = {
            {"nothing yet", assistant, "", "", false, true, false, "", false},
            {"blank reasoning", assistant, "", " \n\t", true, false, false, "", false},
            {"reasoning arriving", assistant, "", "Reading clause 4.", true, false, true,
             "Thinking...", false},
            {"answer arriving", assistant, "Thirty", "Reading clause 4.", true, false, true,
             "Thought Process", true},
            {"question", user, "How much notice?", "", false, false, false, "", false},
        };
        for (const Case& c : cases) {
            // The row is put under the window's content item; visibility depends on the parents as
            // well, and the row needs a window to be laid out in.
            QObject* made = w.harness->create(
                "MessageRow.qml",
                {{"controller", QVariant::fromValue(w.controller)},
                 {"messageId", "m1"},
                 {"role", c.role},
                 {"content", c.content},
                 {"thinkingContent", c.thinking},
                 {"hasThinking", c.hasThinking},
                 {"citations", noCitations()}},
                w.window->contentItem());
            auto* row = qobject_cast<QQuickItem*>(made);
            QVERIFY2(row, c.name);
            row->setWidth(600);
            QCOMPARE(shown(row, "answerPlaceholder"), c.dots);
            QCOMPARE(shown(row, "thinkingDisclosure"), c.disclosure);
            if (c.disclosure) {
                QCOMPARE(QmlHarness::item(row, "thinkingTitle")->property("text").toString(),
                         QString(c.title));
            }
            QCOMPARE(shown(row, "answerText"), c.answerAndCopy);
            QCOMPARE(shown(row, "copyButton"), c.answerAndCopy);
            // The bubble follows the role alone: an assistant row has one even in the cases where
            // no answer text is shown yet.
            QCOMPARE(shown(row, "userBubble"), c.role == user);
            QCOMPARE(shown(row, "assistantBubble"), c.role != user);
            // Deleted before the next case and before the transcript is checked: the searches
            // below cover the whole window and expect exactly one answer text, so a row left over
            // from the cases would be counted too.
            delete made;
        }

        // The transcript's own row, once the answer is in.
        w.scripted.service().release();
        QTRY_VERIFY(!w.controller->isGenerating());
        QTRY_COMPARE(shownTexts(w.window, "answerText"), QStringList{"Thirty days."});
        QCOMPARE(shownTexts(w.window, "thinkingTitle"), QStringList{"Thought Process"});
        QVERIFY(!shown(w.window->contentItem(), "generatingIndicator"));
    }

    // The transcript lays its rows out by the height each has as it is made; a row that settles
    // to another height a layout pass or an animation later moves the rows below it, and the
    // list, making rows anew to fill the gap, never came to rest (the window froze).
    void rowHeightIsFinalAsItIsMade() {
        Window w;
        QVERIFY(w.window);
        // The frames waited for below are rendered only for an exposed window; without this the
        // waits could run out.
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        std::string answer;
        // Four paragraphs wrap over many lines at the row's width, so a height taken before the
        // text is wrapped would differ clearly. The marks [1] and [2] are the source indexes of
        // the two citations below.
        for (int paragraph = 0; paragraph < 4; ++paragraph) {
            answer += "The notice period is thirty days and **fees** already paid are not "
                      "refunded on termination [1]. Either party may assign its rights only with "
                      "the other's written consent [2].\n\n";
        }
        // The fence splits the answer into prose, code and prose, so the row's height is a sum
        // over parts of different kinds.
        answer += "```text\nnotice = 30 days\n```\n\nNothing else.";
        std::string reasoning;
        for (int i = 0; i < 8; ++i) {
            reasoning += "Source 1 names the notice period; source 2 the refunds. ";
        }
        // One anchor is a page and the other a heading, so both kinds of badge title take part in
        // the height.
        const QList<CitationRecord> citations{
            citation(1, "Supply Agreement.pdf", "thirty days", CitationKind::Value::Page, "p. 2"),
            citation(2, "Memo.docx", "written consent", CitationKind::Value::Heading,
                     "§ Timeline")};
        struct Case {
            const char* name;
            int role;
            std::string content;
            std::string thinking;
            QList<CitationRecord> citations;
        };
        // The cases differ in what adds to the height: all parts together, a short answer under
        // reasoning that breaks off in mid-sentence, and a user bubble with the long text and no
        // reasoning.
        const Case cases[] = {
            {"answer with reasoning, a code block and sources", assistant, answer, reasoning,
             citations},
            {"stopped while it reasoned",
             assistant,
             "[Stopped by user]",
             "The question asks about termination. Source 1 names the notice period; source 2 the",
             {}},
            {"long question", user, answer, "", {}},
        };
        for (const Case& c : cases) {
            // The width is among the initial properties here, not set afterwards as in other
            // tests. A width that came later would wrap the text anew and change the height, and
            // the value read as made would mean nothing.
            QObject* made =
                w.harness->create("MessageRow.qml",
                                  {{"controller", QVariant::fromValue(w.controller)},
                                   {"width", 560},
                                   {"messageId", "m1"},
                                   {"role", c.role},
                                   {"content", QString::fromStdString(c.content)},
                                   {"thinkingContent", QString::fromStdString(c.thinking)},
                                   {"hasThinking", !c.thinking.empty()},
                                   {"citations", QVariant::fromValue(c.citations)}},
                                  w.window->contentItem());
            auto* row = qobject_cast<QQuickItem*>(made);
            QVERIFY2(row, c.name);
            // Read before control returns to the event loop, so no frame or posted layout pass has
            // had a chance to correct it.
            const qreal asMade = row->implicitHeight();
            // Two frames: the layout pass before the first, an animation's first step before
            // the second.
            for (int frame = 0; frame < 2; ++frame) {
                // The spy is connected before the update is requested, so the signal cannot be
                // missed, and it is made anew for each frame, so an earlier emission is not taken
                // for this one.
                QSignalSpy frames(w.window, &QQuickWindow::afterAnimating);
                w.window->requestUpdate();
                QVERIFY(frames.wait(5000));
            }
            // Guards the next check: a row that stayed empty would keep its height too, and would
            // pass as stable.
            QVERIFY2(asMade > 40, c.name);
            // The comparison is relative, about one part in 10^12 for a double, so a shift of even
            // a fraction of a pixel fails.
            QVERIFY2(qFuzzyCompare(row->implicitHeight(), asMade),
                     qPrintable(QStringLiteral("%1: %2 as made, %3 laid out")
                                    .arg(c.name)
                                    .arg(asMade)
                                    .arg(row->implicitHeight())));
            delete made;
        }
    }

    // The reasoning block's title closes and opens it; the height follows the toggle and comes
    // back to what it was.
    void reasoningBlockClosesAndOpensAgain() {
        Window w;
        QVERIFY(w.window);
        // Declared after the Window, so the row is deleted first, also when a failed check returns
        // early from the test.
        std::unique_ptr<QObject> made(
            w.harness->create("MessageRow.qml",
                              {{"controller", QVariant::fromValue(w.controller)},
                               {"width", 560},
                               {"messageId", "m1"},
                               {"role", assistant},
                               {"content", "Thirty days."},
                               {"thinkingContent", "Reading clause 4, then the notice schedule."},
                               {"hasThinking", true},
                               {"citations", noCitations()}},
                              w.window->contentItem()));
        auto* row = qobject_cast<QQuickItem*>(made.get());
        QVERIFY(row);
        QQuickItem* disclosure = QmlHarness::item(row, "thinkingDisclosure");
        QQuickItem* toggle = QmlHarness::item(row, "thinkingToggle");
        QVERIFY(disclosure && toggle);
        // The block starts open even though the answer's text is already there.
        QVERIFY(disclosure->property("isExpanded").toBool());
        QVERIFY(shown(row, "thinkingScroll"));
        // The reference for the last check, taken before the first click.
        const qreal open = disclosure->height();

        // Emits the button's signal by name, so no pointer position or exposed window is needed.
        // isExpanded and the visibility have to change within the call, while the height is waited
        // for.
        QVERIFY(QMetaObject::invokeMethod(toggle, "clicked"));
        QVERIFY(!disclosure->property("isExpanded").toBool());
        QVERIFY(!shown(row, "thinkingScroll"));
        // Closed, only the title row and the block's padding are left.
        QTRY_COMPARE(disclosure->height(), toggle->height() + 20);

        QVERIFY(QMetaObject::invokeMethod(toggle, "clicked"));
        QVERIFY(shown(row, "thinkingScroll"));
        QTRY_COMPARE(disclosure->height(), open);
    }

    // Two answers stand in one transcript, and copying one must both mark it and take the mark
    // from the other.
    void copyMarkFollowsTheLastCopiedAnswer() {
        Window w;
        QVERIFY(w.window);
        w.scripted.service().enqueue(InferenceScript().content("Answer A."));
        w.scripted.service().enqueue(InferenceScript().content("Answer B."));
        // Kept from before the first question, so that the messages can be looked up under the
        // same session afterwards.
        const std::string session = w.controller->activeSessionId();
        // Read top to bottom: which row shows what is the point here.
        const auto inRows = [&](const char* name) {
            return QmlHarness::shownTextsTopDown(w.window, name);
        };
        w.ask("First?");
        // Not generating is also true before the question has started, so the wait asks for the
        // finished text in the same condition.
        QTRY_VERIFY(!w.controller->isGenerating() &&
                    shownTexts(w.window, "answerText") == QStringList{"Answer A."});
        w.ask("Second?");
        QTRY_COMPARE(inRows("answerText"), (QStringList{"Answer A.", "Answer B."}));
        // The second text can be on screen before its stream has ended, so the end is awaited
        // separately before the messages are counted.
        QTRY_VERIFY(!w.controller->isGenerating());

        const auto messages = w.scripted.state().messages(session);
        // Questions and answers alternate, so the answers are at indexes 1 and 3.
        QCOMPARE(messages.size(), 4u);
        w.controller->copyMessage(QString::fromStdString(messages[1].id));
        // Compared without a wait: the label has to change within the copy call.
        QCOMPARE(inRows("copyLabel"), (QStringList{"Copied", "Copy"}));
        w.controller->copyMessage(QString::fromStdString(messages[3].id));
        // The first row is back to "Copy" at once, well before its mark would have run out by
        // itself.
        QCOMPARE(inRows("copyLabel"), (QStringList{"Copy", "Copied"}));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Answer B."));
        // The mark goes by itself.
        QTRY_COMPARE_WITH_TIMEOUT(inRows("copyLabel"), (QStringList{"Copy", "Copy"}), 5000);
    }

    // The offer's way through: a stream that ends with the length reason, the offer with a doubled
    // limit, a click on it, the held retry, and the new text in place of the old one.
    void cutAnswerOffersARetryThatReplacesIt() {
        Window w;
        QVERIFY(w.window);
        AppState& state = w.scripted.state();
        // Mode and limit are set before the question is asked, so the first request already runs
        // under the limit that the notice names.
        state.setTokenBudgetMode(kestrova::TokenBudgetMode::manual);
        state.setManualMaxOutputTokens(8192);
        w.scripted.service().enqueue(InferenceScript()
                                         .content("The notice period is")
                                         .finish(kestrova::StreamFinishReason::length));
        // The retry waits, so the test sees the offer leave while it runs.
        w.scripted.service().enqueue(
            InferenceScript().hold().content("The notice period is thirty days."));
        const std::string session = w.controller->activeSessionId();
        w.ask("How much notice?");
        QTRY_VERIFY(!w.controller->isGenerating() &&
                    shownTexts(w.window, "answerText") == QStringList{"The notice period is"});

        // Numbers are formatted with the default locale, so the expected texts follow the
        // machine's digit grouping; in US English 8192 reads "8,192".
        const QLocale locale;
        QTRY_VERIFY(QmlHarness::shownItem(w.window, "retryOffer"));
        QCOMPARE(shownTexts(w.window, "retryNotice"),
                 QStringList{"Reached " + locale.toString(8192) + "-token output limit"});
        QQuickItem* button = QmlHarness::shownItem(w.window, "retryButton");
        QVERIFY(button);
        // Looked up inside the button, since a name as general as "caption" may occur elsewhere in
        // the window.
        QQuickItem* caption = QmlHarness::item(button, "caption");
        QVERIFY(caption && caption->isVisible());
        // The offered limit is twice the one that was reached: 2 × 8192 = 16384.
        QCOMPARE(caption->property("text").toString(),
                 "Increase Limit & Retry (" + locale.toString(16384) + ")");
        QVERIFY(button->isEnabled());
        saveScreenshot(w.window, "retry-offer");

        clickAtCentre(w.window, button);
        // The first script has no hold, so the one held stream is the retry.
        QVERIFY(w.scripted.service().waitUntilHeld(1, std::chrono::seconds(30)));
        QTRY_VERIFY(w.controller->isGenerating());
        QTRY_VERIFY(!QmlHarness::shownItem(w.window, "retryOffer"));
        w.scripted.service().release();
        QTRY_VERIFY(!w.controller->isGenerating());

        // The same answer, rewritten with the doubled limit; no second question.
        QTRY_COMPARE(shownTexts(w.window, "answerText"),
                     QStringList{"The notice period is thirty days."});
        // One question and one answer. Had the retry asked again instead of replacing the answer,
        // there would be four messages.
        QCOMPARE(state.messages(session).size(), 2u);
        const auto requests = w.scripted.service().requests();
        QCOMPARE(requests.size(), 2u);
        // The last request is the retry, and it carries the limit that the button named.
        QCOMPARE(requests.back().parameters.maxTokens, std::int64_t(16384));
        // The second stream did not end at its limit, so the offer does not come back.
        QVERIFY(!QmlHarness::shownItem(w.window, "retryOffer"));
    }

    void answerRendersItsMarkdownAndItsCitationLinkOpensThePassage() {
        Window w;
        QVERIFY(w.window);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        // The document is imported before the question, so that the [1] in the scripted answer has
        // a passage to refer to; the count of citations below confirms that it found one.
        AppState& state = w.scripted.state();
        QVERIFY(!test::importAndWait(
                     state,
                     {QString::fromStdString(test::corpusFile(test::corpus::jointFiling).string())})
                     .isEmpty());
        w.scripted.service().enqueue(InferenceScript().content(
            "The parties file **jointly** [1].\n\n```text\nSchedule 13D\n```\nNothing else."));
        const std::string session = w.controller->activeSessionId();
        w.ask("Who files?");
        QTRY_VERIFY(!w.controller->isGenerating() && state.messages(session).size() == 2);
        // A copy, so its anchor can still be compared at the end, whatever happens to the state's
        // list.
        const kestrova::ChatMessage answer = state.messages(session).back();
        QCOMPARE(answer.citations.size(), std::size_t(1));

        // Prose, code, prose: the strong text and the citation as rich text, the code as written.
        QTRY_COMPARE(QmlHarness::items(w.window->contentItem(), "answerCode").size(), qsizetype(3));
        // Each block has an answerProse item even when it is code, and then that item is hidden.
        // Reading the visibility of all three in order therefore gives the sequence of block
        // kinds.
        QStringList kinds;
        for (QQuickItem* block : QmlHarness::items(w.window->contentItem(), "answerProse")) {
            kinds.append(block->isVisible() ? "prose" : "code");
        }
        QCOMPARE(kinds, (QStringList{"prose", "code", "prose"}));
        // The first shown prose is the block before the code, the one with the strong text and the
        // link.
        QQuickItem* prose = QmlHarness::shownItem(w.window, "answerProse");
        const QString html = prose->property("sourceHtml").toString();
        QVERIFY2(html.contains("<b>jointly</b>"), qPrintable(html));
        QVERIFY2(html.contains("href=\"kestrova://cite/1\""), qPrintable(html));
        QCOMPARE(shownTexts(w.window, "codeLanguage"), QStringList{"text"});
        // The code comes without its fences, its language word and the final line break.
        QCOMPARE(shownTexts(w.window, "codeText"), QStringList{"Schedule 13D"});
        // The clicks below go to positions worked out from the items, so the list has to have
        // reached its end first.
        QTRY_VERIFY(QmlHarness::shownItem(w.window, "transcript")->property("atYEnd").toBool());
        saveScreenshot(w.window, "rendered-answer");

        // The code's own copy button takes the code alone.
        clickAtCentre(w.window, QmlHarness::shownItem(w.window, "codeCopyButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Schedule 13D"));
        QCOMPARE(shownTexts(w.window, "codeCopyLabel"), QStringList{"Copied"});
        QTRY_COMPARE_WITH_TIMEOUT(shownTexts(w.window, "codeCopyLabel"), QStringList{"Copy"}, 5000);

        // A click where the laid-out text has the citation link opens the passage.
        QPointF onLink(-1, -1);
        // Where the link lies depends on font and wrapping, so the text is probed on a grid of 2
        // pixels. A negative x means not found yet; it ends the outer loop once the inner one has
        // broken off with a hit.
        for (qreal y = 1; y < prose->height() && onLink.x() < 0; y += 2) {
            for (qreal x = 1; x < prose->width(); x += 2) {
                QString link;
                QMetaObject::invokeMethod(prose, "linkAt", Q_RETURN_ARG(QString, link),
                                          Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (link == "kestrova://cite/1") {
                    onLink = QPointF(x, y);
                    break;
                }
            }
        }
        QVERIFY(onLink.x() >= 0);
        // Nothing is open before the click, so the comparison after it cannot pass on an earlier
        // target.
        QVERIFY(!w.controller->viewState()->activeCitationTarget());
        // The hit is in the prose item's own coordinates, while mouseClick wants the window's,
        // hence the mapping.
        QTest::mouseClick(w.window, Qt::LeftButton, Qt::NoModifier,
                          prose->mapToScene(onLink).toPoint());
        QTRY_COMPARE(w.controller->viewState()->activeCitationTarget(),
                     std::optional(answer.citations.front().anchor));
    }

    // The content changes within one row, as it does when an answer streams in. If the growth made
    // the code block anew, its label would fall back to "Copy".
    void copiedCodeKeepsItsMarkWhileTheAnswerGrows() {
        Window w;
        QVERIFY(w.window);
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        std::unique_ptr<QObject> made(w.harness->create(
            "MessageRow.qml",
            {{"controller", QVariant::fromValue(w.controller)},
             {"messageId", "m1"},
             {"role", assistant},
             {"content", "Run:\n\n```sh\nmake"},
             {"citations", noCitations()}},
            w.window->contentItem()));
        auto* row = qobject_cast<QQuickItem*>(made.get());
        QVERIFY(row);
        row->setWidth(600);
        // A fence still open is already a code block.
        QTRY_VERIFY(shownIn(row, "codeCopyButton"));
        clickAtCentre(w.window, shownIn(row, "codeCopyButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("make"));

        // Three things change in one step: the code gets longer, its fence closes, and prose
        // follows it. The block that was copied from has to be updated in place.
        row->setProperty("content", "Run:\n\n```sh\nmake test\n```\nThen look.");
        QCOMPARE(shownIn(row, "codeText")->property("text").toString(),
                 QString("make test"));
        QCOMPARE(shownIn(row, "codeCopyLabel")->property("text").toString(),
                 QString("Copied"));
        // The growth must not stop the mark from running out either.
        QTRY_COMPARE_WITH_TIMEOUT(
            shownIn(row, "codeCopyLabel")->property("text").toString(), QString("Copy"),
            5000);
    }
};

VANTOREL_APP_TEST(MessageRowTest)
#include "MessageRowTest.moc"

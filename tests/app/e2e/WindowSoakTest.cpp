// The window under the actions users repeat, for a bounded time: switching chats and back with
// both banners shown, scrolling a transcript of long answers with their reasoning up and down
// with the wheel, opening citations and scrolling the section lists they open (a PDF's text, a
// Word document's sections, a text file), streaming an answer with reasoning from a local model
// server and stopping it, resizing the window and dragging the pane dividers. Throughout, the
// event loop must answer a timer within a second and the process must stay within a size bound.
// A layout loop (rows that change height as they are laid out, against the scroll bar and the
// list's estimates) held the main thread for ever and grew memory by ~100 MB a second.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/VectorStore.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/EventLoopWatchdog.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/support/FakeOllamaServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <string>

using namespace vantorel;
using test::QmlHarness;

namespace {

const char* const kPdf = "contracts-cuad-sample/Cerus Corporation - FIRST AMEND TO SUPPLY AND "
                         "MANUFACTURING AGREEMENT.PDF";
const char* const kMemo = VANTOREL_FIXTURES_DIR "/packages/memo.docx";

// How long the actions repeat, and the bounds they are held to.
constexpr auto kSoakTime = std::chrono::seconds(25);
constexpr auto kLongestStall = std::chrono::milliseconds(1000);
constexpr std::uint64_t kGrowthBound = 600ULL << 20;

QString pathOf(const char* relative) {
    return QString::fromStdString(test::corpusFile(relative).string());
}

bool clickButton(QQuickItem* button) {
    return button && QMetaObject::invokeMethod(button, "clicked");
}

// One long text file of every contract text of the corpus one after another, as a bundle of
// exhibits comes: a section list of some fifty cards.
QString contractBundle(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("contract-bundle.txt"));
    QFile bundle(path);
    if (!bundle.open(QIODevice::WriteOnly)) {
        return {};
    }
    const QDir corpus(pathOf("contracts-cuad-sample"));
    for (const QString& name :
         corpus.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile part(corpus.filePath(name));
        if (part.open(QIODevice::ReadOnly)) {
            bundle.write(part.readAll());
            bundle.write("\n\n");
        }
    }
    return path;
}

// Lets the window draw what the last action changed; a window with nothing to draw waits a
// little and goes on.
void nextFrame(QQuickWindow* window) {
    QSignalSpy frames(window, &QQuickWindow::afterAnimating);
    window->requestUpdate();
    frames.wait(500);
}

// One wheel event over the middle of `item`: a mouse wheel's notch (angle only, no phase) or a
// step of a touchpad stroke (pixels, within its begin and end).
void sendWheel(QQuickWindow* window, QQuickItem* item, QPoint pixels, QPoint angle,
               Qt::ScrollPhase phase) {
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QWheelEvent event(at, window->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      phase, false);
    QCoreApplication::sendEvent(window, &event);
    nextFrame(window);
}

// Up with the mouse wheel (towards the top), down and up again with the touchpad, and down with
// the wheel: `notches` steps each way.
void wheelUpAndDown(QQuickWindow* window, QQuickItem* item, int notches) {
    for (int i = 0; i < notches; ++i) {
        sendWheel(window, item, QPoint(), QPoint(0, 120), Qt::NoScrollPhase);
    }
    sendWheel(window, item, QPoint(), QPoint(), Qt::ScrollBegin);
    for (int i = 0; i < notches; ++i) {
        sendWheel(window, item, QPoint(0, -90), QPoint(0, -90), Qt::ScrollUpdate);
    }
    sendWheel(window, item, QPoint(), QPoint(), Qt::ScrollEnd);
    sendWheel(window, item, QPoint(), QPoint(), Qt::ScrollBegin);
    for (int i = 0; i < notches; ++i) {
        sendWheel(window, item, QPoint(0, 90), QPoint(0, 90), Qt::ScrollUpdate);
    }
    sendWheel(window, item, QPoint(), QPoint(), Qt::ScrollEnd);
    for (int i = 0; i < notches; ++i) {
        sendWheel(window, item, QPoint(), QPoint(0, -120), Qt::NoScrollPhase);
    }
}

// The view's scroll bar dragged by its handle to the top, to the bottom and back to the middle.
void dragScrollBar(QQuickWindow* window, QQuickItem* view) {
    QQuickItem* bar = nullptr;
    for (QQuickItem* child : view->childItems()) {
        if (QByteArray(child->metaObject()->className()).contains("ScrollBar")) {
            bar = child;
        }
    }
    if (!bar || !bar->isVisible()) {
        return;
    }
    const auto pointAt = [&](qreal fraction) {
        return bar->mapToScene(QPointF(bar->width() / 2, bar->height() * fraction)).toPoint();
    };
    const qreal size = bar->property("size").toReal();
    const qreal handle = bar->property("position").toReal() + size / 2;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pointAt(handle));
    qreal at = handle;
    for (const qreal to : {size / 2, 1 - size / 2, 0.5}) {
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(window, pointAt(at + (to - at) * step / 8));
            nextFrame(window);
        }
        at = to;
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pointAt(at));
    nextFrame(window);
}

// A press on the divider at the right of `pane`, moved by `dx` and let go, as a user resizes.
void dragDividerAfter(QQuickWindow* window, QQuickItem* pane, int dx) {
    const QPointF edge = pane->mapToScene(QPointF(pane->width() + 3, pane->height() / 2));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, edge.toPoint());
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(window, (edge + QPointF(dx * step / 4.0, 0)).toPoint());
        nextFrame(window);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, (edge + QPointF(dx, 0)).toPoint());
    nextFrame(window);
}

QQuickItem* chatRowTitled(QQuickWindow* window, const QString& title) {
    for (QQuickItem* item : QmlHarness::items(window->contentItem(), "chatTitle")) {
        if (item->isVisible() && item->property("text").toString() == title) {
            return item;
        }
    }
    return nullptr;
}

const kestrova::Document& documentNamed(const AppState& state, const QString& fileName) {
    for (const auto& document : state.documentList()) {
        if (QString::fromStdString(document.filePath).endsWith(fileName)) {
            return document;
        }
    }
    qFatal("not imported: %s", qPrintable(fileName));
}

// A citation of the document's middle chunk, so opening it jumps into the middle of its list.
kestrova::CitedAnchor middleOf(AppState& state, const kestrova::Document& document, int index) {
    const auto chunks = state.vectorStore().fetchChunks(document.id);
    const kestrova::DocumentChunk& chunk = chunks.at(chunks.size() / 2);
    return {index, document.id, document.title, chunk.anchor, chunk.textContent.substr(0, 120)};
}

// Prose of paragraphs with citations and one code block, as long answers come.
std::string longAnswer(int n) {
    std::string text;
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        for (int sentence = 0; sentence < 5; ++sentence) {
            text += "Clause " + std::to_string(n * 10 + paragraph) +
                    " sets the notice period and the fees that survive termination [" +
                    std::to_string(1 + (paragraph + sentence) % 3) + "]. ";
        }
        text += "\n\n";
        if (paragraph == 2) {
            text += "```text\nnotice = 30 days\nfees   = not refunded\n```\n\n";
        }
    }
    return text;
}

std::string reasoning(int sentences) {
    std::string text;
    for (int i = 0; i < sentences; ++i) {
        text += "Source " + std::to_string(1 + i % 3) + " names the notice period; weigh it. ";
    }
    return text;
}

// A streamed answer with a long reasoning first, slow enough to be stopped during it.
kestrova::test::FakeResponse reasoningAnswer() {
    std::vector<std::string> events;
    const auto content = [&](const std::string& piece) {
        events.push_back(kestrova::test::sseData(
            {{"choices", {{{"index", 0}, {"delta", {{"content", piece}}}}}}}));
    };
    content("<think>");
    for (int i = 0; i < 400; ++i) {
        content("Weighing source " + std::to_string(1 + i % 3) + " against the others. ");
    }
    content("</think>");
    content("The notice period is thirty days [1].");
    events.push_back(kestrova::test::sseData(
        {{"choices",
          {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}}));
    events.push_back("data: [DONE]\n\n");
    return kestrova::test::FakeResponse::chunks(events, std::chrono::milliseconds(15));
}

} // namespace

class WindowSoakTest : public QObject {
    Q_OBJECT

private slots:
    void repeatedActionsNeverFreezeTheWindow() {
        // From the start: a window can already be caught as it opens.
        test::EventLoopWatchdog watchdog;
        kestrova::test::FakeOllamaServer ollama;
        ollama.http().on("POST", "/v1/chat/completions", reasoningAnswer());

        test::ScriptedAppState scripted;
        scripted.fixture().userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        scripted.fixture().environment().endpoints.ollamaRoot = ollama.baseURL();
        AppState* state = &scripted.build(false);
        const QString chat = scripted.sessionId();
        QTemporaryDir files;
        const QString bundle = contractBundle(files);
        QVERIFY(!bundle.isEmpty());
        QVERIFY(!test::importAndWait(*state, {pathOf(kPdf), kMemo, bundle}, chat).isEmpty());
        QCOMPARE(state->documentList().size(), 3u);
        const std::vector<kestrova::CitedAnchor> citations{
            middleOf(*state, documentNamed(*state, ".PDF"), 1),
            middleOf(*state, documentNamed(*state, "memo.docx"), 2),
            middleOf(*state, documentNamed(*state, ".txt"), 3)};

        // A long chat of answers with their reasoning, the last one stopped while it reasoned,
        // as the library holds it; and an empty chat beside it.
        const std::string session = chat.toStdString();
        double at = kestrova::Date::now().secondsSince1970 - 1000;
        const auto save = [&](const std::string& id, kestrova::ChatMessage::Role role,
                              const std::string& content, std::optional<std::string> thinking,
                              std::vector<kestrova::CitedAnchor> cited) {
            state->vectorStore().saveChatMessage(
                kestrova::ChatMessage(id, session, role, content, std::move(thinking),
                                      std::move(cited), kestrova::Date{at += 1}));
        };
        constexpr int kAnswers = 6;
        for (int n = 1; n <= kAnswers; ++n) {
            const std::string id = std::to_string(n);
            save("q" + id, kestrova::ChatMessage::Role::user, "Question " + id + "?", std::nullopt,
                 {});
            if (n < kAnswers) {
                save("a" + id, kestrova::ChatMessage::Role::assistant, longAnswer(n), reasoning(12),
                     citations);
            } else {
                save("a" + id, kestrova::ChatMessage::Role::assistant, "[Stopped by user]",
                     reasoning(3), {});
            }
        }
        state->createSession("Other", {}, std::nullopt, false);
        state->waitForPendingWrites();
        state = &scripted.build(false);

        QmlHarness harness(*state);
        QQuickWindow* window = harness.scene().openWindow(chat);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MainWindowController* controller = harness.scene().controller(0);
        QQuickItem* transcript = QmlHarness::item(window, "transcript");
        QTRY_COMPARE(transcript->property("count").toInt(), 2 * kAnswers);

        std::uint64_t baseline = 0;
        QElapsedTimer soak;
        int round = 0;
        // The first round makes every view for the first time; the bounds hold from then on.
        const auto checkAfter = [&](const char* action) {
            if (round == 0) {
                return;
            }
            QVERIFY2(watchdog.longestStall() < kLongestStall,
                     qPrintable(QStringLiteral("round %1, %2: the event loop stalled for %3 ms")
                                    .arg(round)
                                    .arg(action)
                                    .arg(watchdog.longestStall().count())));
        };

        for (; round == 0 || soak.elapsed() < std::chrono::milliseconds(kSoakTime).count();
             ++round) {
            // Switching away and back while both banners show.
            state->setStatusMessage(QStringLiteral("No supported documents found to import."));
            state->setErrorMessage(QStringLiteral("The model server did not answer."));
            QQuickItem* other = chatRowTitled(window, QStringLiteral("Other"));
            QVERIFY(other);
            test::clickAtCentre(window, other);
            QTRY_COMPARE(transcript->property("count").toInt(), 0);
            nextFrame(window);
            // The chat takes its first question's words as its title once one is sent.
            QQuickItem* back =
                chatRowTitled(window, QString::fromStdString(state->session(session)->title));
            QVERIFY(back);
            test::clickAtCentre(window, back);
            QTRY_VERIFY(transcript->property("count").toInt() >= 2 * kAnswers);
            nextFrame(window);
            checkAfter("switching chats");

            wheelUpAndDown(window, transcript, 20);
            dragScrollBar(window, transcript);
            checkAfter("scrolling the transcript");

            // Each citation of the last full answer (what its chips do), and the section list
            // it opens scrolled.
            for (int c = 0; c < 3; ++c) {
                controller->clickCitation(QStringLiteral("a%1").arg(kAnswers - 1), c);
                QTRY_COMPARE(QmlHarness::item(window, "viewerDocumentTitle")->property("text"),
                             QVariant(QString::fromStdString(citations[c].documentTitle)));
                if (QQuickItem* sections = QmlHarness::shownItem(window, "viewPickerSecond")) {
                    QVERIFY(clickButton(sections));
                }
                // The jump lands on the cited card; the cards above it are made on the way up.
                // The sections are read on a worker, which a loaded machine can keep past the
                // default five seconds.
                QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::shownItem(window, "citedSectionCard"), 30000);
                QQuickItem* list = QmlHarness::shownItem(window, "sectionList");
                QVERIFY(list);
                wheelUpAndDown(window, list, 12);
                dragScrollBar(window, list);
                checkAfter("scrolling a section list");
            }

            // An answer streamed with its reasoning, stopped while it reasons.
            controller->setInputText(QStringLiteral("What notice applies, round %1?").arg(round));
            controller->submitMessage();
            QTRY_VERIFY_WITH_TIMEOUT(
                test::shownTexts(window, "thinkingTitle").contains(QStringLiteral("Thinking...")),
                30000);
            for (int i = 0; i < 5; ++i) {
                nextFrame(window);
            }
            QVERIFY(clickButton(QmlHarness::shownItem(window, "stopButton")));
            QTRY_VERIFY_WITH_TIMEOUT(!controller->isGenerating(), 30000);
            checkAfter("streaming and stopping an answer");

            // The window and its panes resized.
            for (const QSize size : {QSize(1100, 700), QSize(1500, 950), QSize(1280, 800)}) {
                window->resize(size);
                nextFrame(window);
                nextFrame(window);
            }
            dragDividerAfter(window, QmlHarness::item(window, "sidebar"), 60);
            dragDividerAfter(window, QmlHarness::item(window, "chatPane"), -80);
            dragDividerAfter(window, QmlHarness::item(window, "chatPane"), 80);
            dragDividerAfter(window, QmlHarness::item(window, "sidebar"), -60);
            checkAfter("resizing the window and its panes");

            if (round == 0) {
                // Every view has been made once: what the process holds now is its working size.
                baseline = test::residentBytes();
                watchdog.reset();
                soak.start();
            }
        }
        qInfo("%d rounds; longest stall %lld ms; %llu MB resident after round 1, peak %llu MB",
              round, static_cast<long long>(watchdog.longestStall().count()),
              static_cast<unsigned long long>(baseline >> 20),
              static_cast<unsigned long long>(watchdog.peakResidentBytes() >> 20));
        QVERIFY2(watchdog.peakResidentBytes() < baseline + kGrowthBound,
                 "the process grew past its bound while the actions repeated");
    }
};

VANTOREL_APP_TEST(WindowSoakTest)
#include "WindowSoakTest.moc"

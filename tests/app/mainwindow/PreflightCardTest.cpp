// The held-request card: its texts, and which controls it shows for a request.
#include "KestrovaApp/mainwindow/PreflightCardText.h"
#include "KestrovaApp/mainwindow/TokenPresetHelpers.h"
#include "KestrovaApp/state/RecordValues.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

// The held request as the card receives it.
PendingPreflightRecord heldRequest(bool cloud, bool thinking, kestrova::TokenBudgetMode mode,
                                   int cap) {
    // Filled as the state's own request type and passed through toRecord, so the tests see what
    // the conversion yields. The parameters vary what the controls depend on; the rest is fixed
    // and turns up again in the expected texts.
    PendingPreflightRequest request;
    request.id = "r1";
    request.sessionId = "s1";
    request.userQuery = "Which party may terminate for convenience?";
    request.modelIdentifier = "qwen2.5:7b-instruct-q4_K_M";
    request.mode = mode;
    request.manualCapTokens = cap;
    request.enableThinking = thinking;
    // Set for local requests too. A masking line missing from a local card is therefore due to the
    // request being local, not to a lack of masked items.
    request.obfuscateCloudPII = true;
    request.redactedPIIEntityCount = 3;
    request.estimate = {.inputTokens = 4321,
                        .chunkCount = 5,
                        .documentCount = 2,
                        .complexity = kestrova::QueryComplexity::broadAnalysis,
                        .recommendedMaxTokens = 8192,
                        .expectedOutputMin = 1200,
                        .expectedOutputMax = 2400,
                        .estimatedSecondsMin = 20,
                        .estimatedSecondsMax = 65,
                        .isCloudRequest = cloud};
    return toRecord(request);
}
constexpr auto autoElastic = kestrova::TokenBudgetMode::autoElastic;

} // namespace

// The first two tests call the text helpers alone and need no window; the others load
// PreflightCard.qml and look at its items.
class PreflightCardTest : public QObject {
    Q_OBJECT

private slots:
    // A label is shortened only for whole multiples of 1024: 8192 / 1024 = 8 gives "8K", while
    // 1000 and 1500 are written out with a grouping comma.
    void presetTexts() {
        QCOMPARE(TokenPresetHelpers::compactLabel(1024), QString("1K"));
        QCOMPARE(TokenPresetHelpers::compactLabel(8192), QString("8K"));
        QCOMPARE(TokenPresetHelpers::compactLabel(1000), QString("1,000"));
        QCOMPARE(TokenPresetHelpers::compactLabel(1500), QString("1,500"));
        // Zero is not shown as "0s". From a minute on the value is split, 125 = 2 × 60 + 5, and
        // seconds that come to zero are dropped, as with 60.
        QCOMPARE(TokenPresetHelpers::formatDuration(0), QString("<1s"));
        QCOMPARE(TokenPresetHelpers::formatDuration(45), QString("45s"));
        QCOMPARE(TokenPresetHelpers::formatDuration(60), QString("1m"));
        QCOMPARE(TokenPresetHelpers::formatDuration(125), QString("2m 5s"));
        // A range with equal ends collapses to a single duration.
        QCOMPARE(TokenPresetHelpers::formatDurationRange(5, 5), QString("5s"));
        QCOMPARE(TokenPresetHelpers::formatDurationRange(20, 65), QString("20s–1m 5s"));
        // A cap that is already a preset adds nothing; another one is inserted at its place in
        // ascending order, as 3000 is between 2048 and 4096.
        QCOMPARE(TokenPresetHelpers::options({2048, 4096}, 4096), (QList<int>{2048, 4096}));
        QCOMPARE(TokenPresetHelpers::options({2048, 4096}, 3000), (QList<int>{2048, 3000, 4096}));
    }

    void summaryTexts() {
        // With no sections and no documents the summary names a general chat in place of the
        // counts.
        PendingPreflightRecord general = heldRequest(false, false, autoElastic, 8192);
        general.estimate.inputTokens = 1234;
        general.estimate.chunkCount = 0;
        general.estimate.documentCount = 0;
        QCOMPARE(PreflightCardText::contextSummary(general),
                 QString("Analyzing ~1,234 input tokens (general chat) · Thinking OFF"));

        general.estimate.chunkCount = 1;
        general.estimate.documentCount = 1;
        // The text is matched up to the separator, so a plural "docs" would fail here.
        QVERIFY(PreflightCardText::contextSummary(general).contains("across 1 section from 1 doc ·"));

        const PendingPreflightRecord heavy = heldRequest(true, true, autoElastic, 8192);
        QCOMPARE(PreflightCardText::contextSummary(heavy),
                 QString("Analyzing ~4,321 input tokens across 5 sections from 2 docs · Thinking ON"));
        // The seconds 20 and 65 go through the same range format as in presetTexts, giving "20s–1m
        // 5s".
        QCOMPARE(PreflightCardText::expectedOutput(heavy),
                 QString("Expected output ~1,200–2,400 tokens (max cap 8,192) · Est. 20s–1m 5s"));
        QCOMPARE(PreflightCardText::maskingLine(heavy),
                 QString("3 sensitive item(s) masked locally before upload"));
        // Same masked count, but a local request uploads nothing, so the line is empty.
        QCOMPARE(PreflightCardText::maskingLine(heldRequest(false, true, autoElastic, 8192)),
                 QString());
    }

    void controlsFollowTheRequest() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        test::QmlHarness harness(state);
        // The window is not shown in this test. An item's isVisible depends on the item and its
        // parents, not on the window being on screen.
        QQuickWindow window;
        window.resize(720, 300);

        // The three flags are the expected visibilities of the skip-thinking button, the output
        // menu and the masking line.
        struct Case {
            const char* name;
            PendingPreflightRecord pending;
            bool skipThinking;
            bool maxOutput;
            bool maskingLine;
        };
        // The two requests differ in place, thinking and mode at once, so every control has a case
        // where it is shown and one where it is hidden.
        const Case cases[] = {
            {"local, thinking off, auto", heldRequest(false, false, autoElastic, 8192), false,
             false, false},
            {"cloud, thinking on, manual",
             heldRequest(true, true, kestrova::TokenBudgetMode::manual, 1500), true, true, true},
        };
        for (const Case& c : cases) {
            QObject* card =
                harness.create("PreflightCard.qml", {{"pending", QVariant::fromValue(c.pending)}},
                               window.contentItem());
            QVERIFY2(card, c.name);
            auto* item = qobject_cast<QQuickItem*>(card);
            item->setWidth(700);
            QCOMPARE(test::QmlHarness::item(item, "skipThinkingButton")->isVisible(), c.skipThinking);
            // The card may hold more than one item of this name, so one visible item is enough,
            // and in the first case none may be.
            const auto menus = test::QmlHarness::items(item, "maxOutputMenu");
            QCOMPARE(std::any_of(menus.begin(), menus.end(),
                                 [](QQuickItem* m) { return m->isVisible(); }),
                     c.maxOutput);
            QCOMPARE(test::QmlHarness::item(item, "maskingLine")->isVisible(), c.maskingLine);
            if (c.maxOutput) {
                // The list cannot be empty here, because the check above has just found a visible
                // menu in it. The cap 1500 has to be among the choices, as options() inserts it.
                const QVariantList options = menus.front()->property("model").toList();
                QVERIFY2(options.contains(1500), "a cap that is no preset is still a choice");
            }
            delete card;
        }
    }

    // The run buttons look as they act: faded exactly while Strict Local Mode blocks the
    // request, for a cloud and a local request alike; "Skip Thinking & Run" shows its "&".
    void runButtonsLookAsTheyAct_data() {
        // QFETCH in the test function finds these columns by name, so names and types must agree
        // there.
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("cloud, blocked") << true << true;
        QTest::newRow("cloud, allowed") << true << false;
        QTest::newRow("local") << false << false;
    }
    void runButtonsLookAsTheyAct() {
        QFETCH(bool, cloud);
        QFETCH(bool, blocked);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        test::QmlHarness harness(state);
        QQuickWindow window;
        window.resize(720, 400);
        // Thinking is on in every row, so the card has its skip-thinking button to compare with
        // the run button. The blocked state is given as the card is made.
        auto* card = qobject_cast<QQuickItem*>(harness.create(
            "PreflightCard.qml",
            {{"pending", QVariant::fromValue(heldRequest(cloud, true, autoElastic, 8192))},
             {"isBlockedByStrictLocalMode", blocked}},
            window.contentItem()));
        QVERIFY(card);
        card->setWidth(700);
        for (const char* name : {"runButton", "skipThinkingButton"}) {
            QQuickItem* button = test::QmlHarness::item(card, name);
            QVERIFY2(button, name);
            QCOMPARE(button->isEnabled(), !blocked);
            // Background and content are separate items of a Qt Quick control and can be faded
            // separately, so both are fetched.
            auto* background = button->property("background").value<QQuickItem*>();
            auto* content = button->property("contentItem").value<QQuickItem*>();
            QVERIFY(background && content);
            // Fading either part counts as faded. The limit of 0.9 leaves room for small
            // deviations from full opacity.
            const bool faded = std::min(background->opacity(), content->opacity()) < 0.9;
            QVERIFY2(faded == blocked, name);
        }
        QQuickItem* caption =
            test::QmlHarness::item(test::QmlHarness::item(card, "skipThinkingButton"), "caption");
        QVERIFY(caption);
        QCOMPARE(caption->property("text").toString(), QString("Skip Thinking & Run"));
        QCOMPARE(caption->property("textFormat").toInt(), 0 /* Text.PlainText */);
        delete card;
    }

    // The card is made empty and filled in the step that shows it, as the chat pane does: the
    // header is laid out for the request at once. Title and badge side by side, the model
    // identifier whole or cut in the middle with its whole text at hand; at the pane's least
    // width and at a roomy one.
    void headerIsLaidOutForTheRequestAtOnce_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("width");
        // The least width forces the long identifier to compete with title and badge for room; the
        // roomy one is the easy counterpart.
        QTest::newRow("cloud, least width") << true << 376;
        QTest::newRow("cloud, roomy") << true << 700;
        QTest::newRow("local, least width") << false << 376;
    }
    void headerIsLaidOutForTheRequestAtOnce() {
        QFETCH(bool, cloud);
        QFETCH(int, width);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        test::QmlHarness harness(state);
        QQuickWindow window;
        // A little wider than the card, so the window does not limit it.
        window.resize(width + 20, 400);
        // Shown here, since the test waits for a rendered frame.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* card = qobject_cast<QQuickItem*>(
            harness.create("PreflightCard.qml", {}, window.contentItem()));
        QVERIFY(card);
        card->setWidth(width);
        // Hidden while still empty, so that the first showing is the one with the request.
        card->setVisible(false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        PendingPreflightRecord pending = heldRequest(cloud, true, autoElastic, 8192);
        // Long enough to put the narrow header under strain.
        pending.modelIdentifier = "anthropic/claude-3-5-sonnet-20241022 (OpenRouter)";
        // Data first, then visibility, with no return to the event loop between them: the header
        // gets no frame in which to settle before it is seen.
        card->setProperty("pending", QVariant::fromValue(pending));
        card->setVisible(true);
        // One frame: what the user first sees.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The checks follow the first frame swap that is seen, and none of them retries, so a
        // header that came right only after later passes would be caught.
        window.requestUpdate();
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        QVERIFY(swapped.wait());

        QQuickItem* title = test::QmlHarness::item(card, "cardTitle");
        QQuickItem* badge = test::QmlHarness::item(card, "complexityBadgeCapsule");
        QQuickItem* model = test::QmlHarness::item(card, "cardModelIdentifier");
        QVERIFY(title && badge && model);
        // The three items may have different parents, so their boxes are mapped into the card's
        // coordinates before they are compared.
        const QRectF titleBox = title->mapRectToItem(card, title->boundingRect());
        const QRectF badgeBox = badge->mapRectToItem(card, badge->boundingRect());
        const QRectF modelBox = model->mapRectToItem(card, model->boundingRect());
        // Touching edges are allowed, overlap is not.
        QVERIFY2(titleBox.right() <= badgeBox.left(), "the badge is drawn over the title");
        QVERIFY2(!title->property("truncated").toBool(), "the title is cut");
        QVERIFY2(!modelBox.intersects(titleBox) && !modelBox.intersects(badgeBox),
                 "the model identifier is drawn over the title or the badge");
        QVERIFY2(modelBox.right() <= card->width(), "the model identifier runs off the card");
        // Whole, or a stretch long enough to read (in a line of its own when the header's row
        // has no such room).
        QVERIFY2(modelBox.width() >= std::min(model->implicitWidth(), 120.0),
                 "the model identifier is hidden");
        // The text property keeps the full string even when the drawing is elided, so this holds
        // for both widths.
        QCOMPARE(model->property("text").toString(), pending.modelIdentifier);
        // Whether the text is cut depends on width and font, so the test does not demand it; it
        // sets only what must hold when it happens.
        if (model->property("truncated").toBool()) {
            // Cut in the middle: the whole of it is its hover text and its accessible name.
            QCOMPARE(model->property("elide").toInt(), int(Qt::ElideMiddle));
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(model);
            QVERIFY(face);
            QCOMPARE(face->text(QAccessible::Name), pending.modelIdentifier);
        }
        // Kind and width go into the name, as in "preflight-header-cloud-376", so the data rows do
        // not overwrite each other's picture.
        test::saveScreenshot(&window, QStringLiteral("preflight-header-%1-%2")
                                          .arg(cloud ? "cloud" : "local").arg(width));
        delete card;
    }
};

VANTOREL_APP_TEST(PreflightCardTest)
#include "PreflightCardTest.moc"

// What QML sees of the state: one AppState object for every engine, never owned by one; the
// lists' roles and whole records agreeing field by field; the records (a transcript's messages
// and their citations among them) read as typed values; the modes and a message's role
// compared as enums while their labels stay what is stored.
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/RecordModes.h"
#include "KestrovaApp/state/RecordValues.h"
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QJSEngine>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

using namespace vantorel;
using test::ScriptedAppState;

namespace {

// A QML object of the module that reads the state.
std::unique_ptr<QObject> makeReader(QQmlEngine& engine, const QByteArray& body) {
    // The module Vantorel.State is looked up under the root of the compiled-in resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The body holds only property and function declarations; the imports and the enclosing
    // QtObject are added here. The object belongs to the caller, who must let go of it before the
    // engine.
    component.setData("import QtQml\nimport Vantorel.State\nQtObject {\n" + body + "\n}", QUrl());
    std::unique_ptr<QObject> made(component.create());
    // create() gives null when the QML doesn't compile or a type is unknown. The errors are
    // printed here, as the caller's QVERIFY would only show that the pointer was null.
    if (!made) {
        qWarning("%s", qPrintable(component.errorString()));
    }
    return made;
}

// Every role of the list but "record" against the same-named field of get(row).
void compareRolesWithRecords(const RecordListBase& list, const char* name) {
    // An empty list would pass the loop below without a single comparison. A failing check in this
    // helper marks the test as failed but returns only from the helper, so the calling test runs
    // on.
    QVERIFY2(list.rowCount() > 0, name);
    const QHash<int, QByteArray> roles = list.roleNames();
    for (int row = 0; row < list.rowCount(); ++row) {
        const QVariant record = list.get(row);
        // The records are gadgets, plain values with a meta-object but no QObject. A variant of a
        // type without one gives null here, and nothing could be looked up by name.
        const QMetaObject* meta = record.metaType().metaObject();
        QVERIFY2(meta, name);
        // roles maps numbers to names, so key() searches it backwards for the number of the
        // "record" role.
        QCOMPARE(list.data(list.index(row), roles.key("record")), record);
        // Counts the roles matched to a field. Each role has to find its field, and the count has
        // to equal the number of fields, so neither side can hold a name the other lacks. A record
        // with five fields needs five roles besides "record"; a sixth field without a role would
        // fail at five against six.
        int compared = 0;
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            if (it.value() == "record") {
                continue;
            }
            // The role's name is the only link between the two, so renaming a field without its
            // role gives -1 here.
            const int field = meta->indexOfProperty(it.value().constData());
            QVERIFY2(field >= 0, qPrintable(QString("%1 has no field %2").arg(name, it.value())));
            // A gadget has no object to ask, so the property is read straight from the value's
            // storage inside the variant.
            QCOMPARE(list.data(list.index(row), it.key()),
                     meta->property(field).readOnGadget(record.constData()));
            ++compared;
        }
        // Every field of the record is a role as well.
        QCOMPARE(compared, meta->propertyCount() - meta->propertyOffset());
    }
    // The first row past the end and -1 are the two nearest misses; both must give an invalid
    // variant, not a neighbouring record.
    QVERIFY2(!list.get(list.rowCount()).isValid(), name);
    QVERIFY2(!list.get(-1).isValid(), name);
}

} // namespace

// Each test builds its own application state and registers it before the engine that reads it is
// made. The readers are small QML objects whose properties are bound to the state, and the C++
// side compares those properties with what the state itself returns.
class QmlBoundaryTest : public QObject {
    Q_OBJECT

private slots:
    void everyEngineGetsTheStateTheShellMade() {
        ScriptedAppState app;
        AppState& state = app.build();
        registerAppStateSingleton(&state);
        // A QPointer turns null when its object is destroyed, so the state's survival can be
        // checked without touching memory that may be gone.
        const QPointer<AppState> alive(&state);

        auto first = std::make_unique<QQmlEngine>();
        auto firstReader = makeReader(*first, "readonly property QtObject state: AppState");
        QVERIFY(firstReader);
        QCOMPARE(firstReader->property("state").value<QObject*>(), &state);
        // With this ownership the JavaScript engine never deletes the object, whatever references
        // QML drops.
        QCOMPARE(QJSEngine::objectOwnership(&state), QJSEngine::CppOwnership);
        // An engine's teardown (and its garbage collection) leaves the object alone.
        firstReader.reset();
        // The reader goes first, so no QML reference to the state is left when the collector runs.
        // Then the engine itself is destroyed, which is the other moment at which it would delete
        // an object it owned.
        first->collectGarbage();
        first.reset();
        QVERIFY(alive);

        // A second engine must get the same object, and reading the active matter's name through
        // it shows that the state still works after the first engine's end.
        QQmlEngine second;
        auto secondReader =
            makeReader(second, "readonly property QtObject state: AppState\n"
                               "readonly property string matter: AppState.activeMatter.name");
        QVERIFY(secondReader);
        QCOMPARE(secondReader->property("state").value<QObject*>(), &state);
        QCOMPARE(secondReader->property("matter").toString(), qs(state.activeMatter().name));
        secondReader.reset();
        QVERIFY(alive);
    }

    void aStateMadeLaterIsTheOneLaterEnginesGet() {
        ScriptedAppState firstApp;
        registerAppStateSingleton(&firstApp.build());
        ScriptedAppState secondApp;
        AppState& later = secondApp.build();
        // Both states are alive here, so the reader below could get either one; the last one
        // registered has to win.
        registerAppStateSingleton(&later);
        QQmlEngine engine;
        auto reader = makeReader(engine, "readonly property QtObject state: AppState");
        QVERIFY(reader);
        QCOMPARE(reader->property("state").value<QObject*>(), &later);
    }

    void listRolesAreTheRecordsFields() {
        ScriptedAppState app;
        AppState& state = app.build();
        // The new Matter and the import below give the lists rows to compare, as
        // compareRolesWithRecords() fails on an empty one.
        state.createMatter(std::string("Harbor Lease"), true);
        // importAndWait() returns an empty list when the import fails, so that is caught here and
        // not as a puzzling mismatch further down.
        QVERIFY(!test::importAndWait(state,
                                     {qs(test::corpusFile(test::corpus::jointFiling).string())},
                                     app.sessionId())
                     .isEmpty());
        compareRolesWithRecords(*state.mattersModel(), "matters");
        compareRolesWithRecords(*state.documentsModel(), "documents");
        compareRolesWithRecords(*state.chatSessionsModel(), "chat sessions");

        const DocumentRecord document = state.documentsModel()->get(0).value<DocumentRecord>();
        QCOMPARE(document.id, qs(state.documentList().front().id));
        QCOMPARE(document.symbolName, QString("doc"));
        QVERIFY(document.fileSizeBytes > 0);
        // The library's lookups hand out the same values, one per element.
        const QList<DocumentRecord> inMatter = state.documentsInMatter(document.matterId);
        // Comparing with a list of one also shows that no second record is returned for the
        // Matter.
        QCOMPARE(inMatter, QList<DocumentRecord>{document});
        QCOMPARE(state.sessionRecord(app.sessionId()),
                 state.chatSessionsModel()->get(0).value<ChatSessionRecord>());
        // An unknown id gives a default record and not an error, so QML can read its fields
        // without a check.
        QCOMPARE(state.sessionRecord(QStringLiteral("no such session")), ChatSessionRecord());
    }

    void qmlReadsTheRecordsAsTypedValues() {
        ScriptedAppState app;
        AppState& state = app.build();
        registerAppStateSingleton(&state);
        const std::string matterName = "Harbor Lease";
        state.createMatter(matterName, true);
        QQmlEngine engine;
        // The three properties that go through sessionState fall back to "none" or -1 when there
        // is no session state. The values expected below are an empty string and 0, so a missing
        // session state fails the test and can't pass for an empty one.
        auto reader = makeReader(engine, R"(
            readonly property string matter: AppState.activeMatter.name
            readonly property string firstMatter: AppState.matters.get(0).name
            readonly property string session: AppState.selectedSession.title
            readonly property string viewerDocument: AppState.activeViewerDocument.id
            readonly property SessionState sessionState: AppState.sessionState(AppState.selectedSessionId)
            readonly property string heldId: sessionState ? sessionState.pendingPreflight.id : "none"
            readonly property int heldTokens: sessionState ? sessionState.pendingPreflight.estimate.inputTokens : -1
            readonly property int transcriptRows: sessionState ? sessionState.messages.count : -1)");
        // The property declared as SessionState also tests the type: were that name unknown to the
        // module, the component would not compile and the reader would be null.
        QVERIFY(reader);
        QCOMPARE(reader->property("matter").toString(), qs(matterName));
        QCOMPARE(reader->property("firstMatter").toString(), qs(state.matterList().front().name));
        QCOMPARE(reader->property("session").toString(), qs(state.selectedSession()->title));
        // Nothing shown or held: the empty records.
        QCOMPARE(reader->property("viewerDocument").toString(), QString());
        // An empty id means that no request is held; "none" would mean that the session state
        // itself was missing.
        QCOMPARE(reader->property("heldId").toString(), QString());
        QCOMPARE(reader->property("heldTokens").toInt(), 0);
        QCOMPARE(reader->property("transcriptRows").toInt(), 0);
    }

    // An answer with a citation, as the transcript's rows and a QML reader see it.
    void messagesAndCitationsAreTypedValues() {
        ScriptedAppState app;
        // Stored before build(), because a state takes up its stored settings when it is built.
        app.fixture().userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        AppState& state = app.build();
        registerAppStateSingleton(&state);
        QVERIFY(!test::importAndWait(state,
                                     {qs(test::corpusFile(test::corpus::jointFiling).string())},
                                     app.sessionId())
                     .isEmpty());
        // The scripted reply must be queued before the message is sent. Its "[1]" is the marker
        // that has to become the one citation checked below.
        app.service().enqueue(kestrova::test::InferenceScript().content("Both file jointly [1]."));
        state.sendMessage(QStringLiteral("Who files?"), app.sessionId());
        const std::string session = ss(app.sessionId());
        // Runs the event loop until both conditions hold. Two messages are the question and the
        // answer, and the answer must also be finished, since its citations are read next.
        QTRY_VERIFY(!state.isGenerating(session) && state.messages(session).size() == 2);
        const kestrova::ChatMessage answer = state.messages(session).back();
        QCOMPARE(answer.citations.size(), std::size_t(1));
        // The messages carry their citations as a field, so this compares the list of citations by
        // role and by record as well.
        compareRolesWithRecords(state.sessionState(app.sessionId())->messages(), "messages");

        QQmlEngine engine;
        // The properties are declared with the value types messageRecord and citationRecord, not
        // var, so a record that reached QML as an untyped variant would not fit them. Each step
        // builds on the one before: the session gives the answer, the answer its first citation,
        // and the citation its anchor's badge title.
        auto reader = makeReader(engine, R"(
            readonly property SessionState session: AppState.sessionState(AppState.selectedSessionId)
            readonly property messageRecord question: session.messages.get(0)
            readonly property messageRecord answer: session.messages.get(1)
            readonly property bool roles: question.role === MessageRole.User
                                          && answer.role === MessageRole.Assistant
            readonly property int citationCount: answer.citations.length
            readonly property citationRecord cited: answer.citations[0]
            readonly property string citedTitle: cited.documentTitle
            readonly property string citedBadge: cited.anchor.badgeTitle
            readonly property int citedNumber: cited.sourceIndex)");
        QVERIFY(reader);
        // One flag covers both comparisons with the MessageRole enum, so a role handed over as
        // text would make it false under the strict ===.
        QVERIFY(reader->property("roles").toBool());
        QCOMPARE(reader->property("citationCount").toInt(), 1);
        const kestrova::CitedAnchor& cited = answer.citations.front();
        QCOMPARE(reader->property("citedTitle").toString(), qs(cited.documentTitle));
        QCOMPARE(reader->property("citedBadge").toString(), qs(cited.anchor.badgeTitle()));
        QCOMPARE(reader->property("citedNumber").toLongLong(), qlonglong(cited.sourceIndex));
        // Compares the whole record after its trip through QML, which covers the fields not read
        // one by one above.
        QCOMPARE(reader->property("cited").value<CitationRecord>(), toRecord(cited));
    }

    // QML compares the modes by enum and shows their labels; what is stored stays the label.
    void modesAreEnumsWithTheStoredLabels() {
        ScriptedAppState app;
        AppState& state = app.build();
        registerAppStateSingleton(&state);
        QQmlEngine engine;
        // Both label lists are indexed by the enum's number, so a label's position must equal its
        // enum value; reordering either side alone would show the wrong label. The reader is made
        // once and its bindings follow each later change, so a setter that changed a mode without
        // notifying would leave old values here.
        auto reader = makeReader(engine, R"(
            readonly property bool manual: AppState.tokenBudgetMode === Modes.ManualCap
            readonly property string budgetLabel: AppState.tokenBudgetModeLabels[AppState.tokenBudgetMode]
            readonly property int engine: AppState.selectedEngineType
            readonly property string engineLabel: AppState.engineTypes[AppState.selectedEngineType]
            function pickAutoElastic() { AppState.tokenBudgetMode = Modes.AutoElastic })");
        QVERIFY(reader);

        state.setTokenBudgetMode(kestrova::TokenBudgetMode::manual);
        QVERIFY(reader->property("manual").toBool());
        QCOMPARE(reader->property("budgetLabel").toString(), QString("Manual Cap"));
        // Runs the QML function at once, so the assignment has reached the state when the next
        // line reads it. This is the opposite direction from the C++ setter used above.
        QVERIFY(QMetaObject::invokeMethod(reader.get(), "pickAutoElastic"));
        QCOMPARE(state.tokenBudgetMode(), kestrova::TokenBudgetMode::autoElastic);
        QVERIFY(!reader->property("manual").toBool());
        // Settings are written in the background, so the stored value is read only once the
        // pending writes are done.
        state.waitForPendingWrites();
        // The label is what is stored, not the enum's number, so renumbering the enum leaves
        // stored settings readable.
        QCOMPARE(app.fixture().userDefaults()->stringValue(SettingsKeys::tokenBudgetMode),
                 std::optional<std::string>("Auto-Elastic"));

        const QMetaEnum engines = QMetaEnum::fromType<Modes::Engine>();
        // An enum key can't hold spaces or slashes, so key and label differ where the label does:
        // LMStudio goes with "LM Studio", and Cloud with "Cloud / API".
        const struct {
            EngineType type;
            const char* key;
            const char* label;
        } cases[] = {{EngineType::embedded, "Embedded", "Embedded"},
                     {EngineType::ollama, "Ollama", "Ollama"},
                     {EngineType::lmStudio, "LMStudio", "LM Studio"},
                     {EngineType::cloud, "Cloud", "Cloud / API"}};
        for (const auto& c : cases) {
            state.setEngine(c.type, std::nullopt);
            // valueToKey() gives null for a number the QML enum lacks. Through it, each C++ engine
            // type is tied to the QML key of the same meaning, and QCOMPARE compares the two names
            // as text.
            QCOMPARE(engines.valueToKey(reader->property("engine").toInt()), c.key);
            QCOMPARE(reader->property("engineLabel").toString(), QString(c.label));
        }
    }
};

VANTOREL_APP_TEST(QmlBoundaryTest)
#include "QmlBoundaryTest.moc"

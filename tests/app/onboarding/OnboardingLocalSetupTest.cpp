// The local setup step: the offered models with their badges and sizes, and the download card,
// which shows "ready" only while the selected tag is among the installed chat models.
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QTest>

using namespace vantorel;
using Card = OnboardingController::DownloadCard;

namespace {

// Builds an OnboardingController directly on a fixture's state, with no window and no server, and
// checks the model rows, the card and the texts it derives from memory size, installed tags and
// selection. Inputs are set in order: the memory before build(), the installed models before the
// controller is made, the selection after. The two helpers reduce the row list to one row or to
// the ids that carry a flag, which the tests compare.
ModelOptionRecord rowOf(const OnboardingController& flow, const QString& id) {
    for (const ModelOptionRecord& row : flow.modelRows()) {
        if (row.id == id) {
            return row;
        }
    }
    return {};
}

// The pointer to member lets one loop serve the recommended, selected and installed flags. Ids
// come in row order, so comparing with a one-element list proves that this row has the flag and
// that no other row has it.
QStringList idsWhere(const OnboardingController& flow, bool ModelOptionRecord::*flag) {
    QStringList ids;
    for (const ModelOptionRecord& row : flow.modelRows()) {
        if (row.*flag) {
            ids.append(row.id);
        }
    }
    return ids;
}

} // namespace

class OnboardingLocalSetupTest : public QObject {
    Q_OBJECT

private slots:
    // The 20 GB row lies between two thresholds and must keep the 16 GB recommendation; 24 GB is
    // where the 14B model takes over.
    void recommendationFollowsTheMemory_data() {
        QTest::addColumn<quint64>("gib");
        QTest::addColumn<QString>("recommended");
        QTest::addColumn<QString>("subtitleFigure");
        QTest::newRow("8 GB") << quint64(8) << "qwen3.5:4b" << "(8 GB RAM detected)";
        QTest::newRow("16 GB") << quint64(16) << "qwen3:8b" << "(16 GB RAM detected)";
        QTest::newRow("20 GB") << quint64(20) << "qwen3:8b" << "(20 GB RAM detected)";
        QTest::newRow("24 GB") << quint64(24) << "qwen3:14b" << "(24 GB RAM detected)";
    }
    void recommendationFollowsTheMemory() {
        QFETCH(quint64, gib);
        QFETCH(QString, recommended);
        QFETCH(QString, subtitleFigure);
        test::AppStateFixture fixture;
        // Turns GiB into bytes: 8 << 30 is 8,589,934,592. The quint64 column matters, as that
        // figure does not fit in 32 bits. It is set before build(), so the state starts with this
        // memory.
        fixture.environment().physicalMemoryBytes = gib << 30;
        AppState& state = fixture.build();
        OnboardingController flow(state);

        QCOMPARE(idsWhere(flow, &ModelOptionRecord::isRecommended), QStringList{recommended});
        // Nothing has been selected yet, so the initial selection must be the recommended model.
        QCOMPARE(idsWhere(flow, &ModelOptionRecord::isSelected), QStringList{recommended});
        QVERIFY2(flow.localSetupSubtitle().contains(subtitleFigure),
                 qPrintable(flow.localSetupSubtitle()));
    }

    void rowsShowTheSizesOfTheSelectedPrecision() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        OnboardingController flow(state);
        QCOMPARE(flow.modelRows().size(), 5);
        // Read before any precision is chosen, so this also fixes the size shown for the initial
        // precision.
        QCOMPARE(rowOf(flow, "qwen3:8b").sizeLine,
                 QString("~5.2 GB disk • 16 GB+ RAM"));
        QCOMPARE(rowOf(flow, "qwen3:8b").parameterSize, QString("8B"));

        flow.selectQuantization("q8_0");

        // Only the disk figure follows the precision, from 5.2 to 8.9 GB; the memory figure stays
        // at 16 GB+.
        QCOMPARE(rowOf(flow, "qwen3:8b").sizeLine,
                 QString("~8.9 GB disk • 16 GB+ RAM"));
        // The precision never moves the selection.
        QCOMPARE(idsWhere(flow, &ModelOptionRecord::isSelected), QStringList{"qwen3:8b"});
    }

    // Ready, the installed badge and the download offer follow the installed chat models at
    // the selected precision; an embedding model of the same name never counts.
    void readyMeansTheSelectedTagIsInstalled_data() {
        // The card and the badges have separate columns because they can differ: the card looks at
        // the selected model, a badge at its own row's model.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<Card>("card");
        QTest::addColumn<QStringList>("installedBadges");
        QTest::newRow("nothing installed") << QStringList{} << "qwen3:8b"
                                           << "q4_K_M" << Card::Idle << QStringList{};
        QTest::newRow("selected tag installed")
            << QStringList{"qwen3:8b-q4_K_M"} << "qwen3:8b"
            << "q4_K_M" << Card::Ready << QStringList{"qwen3:8b"};
        // The badge goes by the precision too: with q8_0 selected, a q4_K_M install marks no row.
        QTest::newRow("installed at the other precision")
            << QStringList{"qwen3:8b-q4_K_M"} << "qwen3:8b"
            << "q8_0" << Card::Idle << QStringList{};
        // The 14B row gets its badge while the card stays idle, since 8B is the selected model.
        QTest::newRow("another model installed")
            << QStringList{"qwen3:14b-q4_K_M"} << "qwen3:8b"
            << "q4_K_M" << Card::Idle << QStringList{"qwen3:14b"};
        // "qwen3:8b" is not taken for "qwen3:8b-q4_K_M": the tag must match with its precision.
        QTest::newRow("base tag without precision") << QStringList{"qwen3:8b"} << "qwen3:8b"
                                                    << "q4_K_M" << Card::Idle << QStringList{};
        QTest::newRow("only as an embedding model")
            << QStringList{"nomic-embed-text:latest"} << "qwen3:8b"
            << "q4_K_M" << Card::Idle << QStringList{};
    }
    void readyMeansTheSelectedTagIsInstalled() {
        QFETCH(QStringList, installed);
        QFETCH(QString, model);
        QFETCH(QString, precision);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        state.setInstalledOllamaModels(installed);
        OnboardingController flow(state);
        flow.selectLocalModel(model);
        flow.selectQuantization(precision);

        // QTEST compares with the data column of that name and prints the row on failure.
        QTEST(flow.downloadCardState(), "card");
        QTEST(idsWhere(flow, &ModelOptionRecord::isInstalled), "installedBadges");
        // With no download running the progress reads -1, which keeps it apart from a run standing
        // at 0.
        QCOMPARE(flow.downloadProgress(), -1.0);
    }

    void readyTextNamesTheSelectedModel() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // Installed at q8_0 only, so the card is ready only once both selections below are made.
        state.setInstalledOllamaModels({"qwen3:14b-q8_0"});
        OnboardingController flow(state);
        flow.selectLocalModel("qwen3:14b");
        flow.selectQuantization("q8_0");
        QCOMPARE(flow.downloadCardState(), Card::Ready);
        QCOMPARE(flow.readyText(),
                 QString("Qwen 3 14B (High-Capacity Synthesis) is ready offline. Strict Local "
                         "Mode is locked ON."));
    }
};

VANTOREL_APP_TEST(OnboardingLocalSetupTest)
#include "OnboardingLocalSetupTest.moc"

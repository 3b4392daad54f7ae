// What the setup wizard shows for each setup state: page, banner, buttons and height.
#include "tests/app/support/AppTestMain.h"

#include "KestrovaApp/setup/SetupWizardLayout.h"

#include <QTest>

using namespace vantorel;
using Page = SetupWizardLayout::Page;
using Banner = SetupWizardLayout::Banner;

Q_DECLARE_METATYPE(vantorel::SetupWizardInputs)
Q_DECLARE_METATYPE(vantorel::SetupWizardLayout)

class SetupWizardLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data() {
        QTest::addColumn<SetupWizardInputs>("inputs");
        QTest::addColumn<SetupWizardLayout>("expected");
        // Inputs: running, succeeded, error, status, blocked, strict.
        auto in = [](bool running, bool succeeded, bool error, bool status, bool blocked,
                     bool strict) {
            return SetupWizardInputs{running, succeeded, error, status, blocked, strict};
        };
        // Expected: page, banner, blocked, height, Cancel, Install, Start Chatting.
        auto out = [](Page page, Banner banner, bool blocked, int height, bool cancel,
                      bool install, bool startChatting) {
            return SetupWizardLayout{page, banner, blocked, height, cancel, install, startChatting};
        };
        const auto selection = Page::modelSelection;
        QTest::newRow("at rest") << in(false, false, false, false, false, true)
                                 << out(selection, Banner::none, false, 590, true, true, false);
        QTest::newRow("running, step text") << in(true, false, false, true, false, true)
                                            << out(Page::progress, Banner::none, false, 420, true, false, false);
        QTest::newRow("running, no text yet") << in(true, false, false, false, false, true)
                                              << out(Page::progress, Banner::none, false, 420, true, false, false);
        QTest::newRow("succeeded") << in(false, true, false, true, false, true)
                                   << out(Page::success, Banner::status, false, 420, false, false, true);
        QTest::newRow("failed") << in(false, false, true, true, false, true)
                                << out(selection, Banner::error, false, 680, true, true, false);
        QTest::newRow("refused by Strict Local Mode") << in(false, false, true, true, true, true)
                                                      << out(selection, Banner::error, true, 680, true, true, false);
        QTest::newRow("refused, Strict Local Mode turned off") << in(false, false, true, true, true, false)
                                                               << out(selection, Banner::error, false, 680, true, true, false);
        QTest::newRow("cancelled") << in(false, false, false, true, false, true)
                                   << out(selection, Banner::status, false, 680, true, true, false);
    }
    void layout() {
        QFETCH(SetupWizardInputs, inputs);
        QFETCH(SetupWizardLayout, expected);
        const SetupWizardLayout actual = setupWizardLayout(inputs);
        QCOMPARE(int(actual.page), int(expected.page));
        QCOMPARE(int(actual.banner), int(expected.banner));
        QCOMPARE(actual.isBlocked, expected.isBlocked);
        QCOMPARE(actual.height, expected.height);
        QCOMPARE(actual.showsCancel, expected.showsCancel);
        QCOMPARE(actual.showsInstall, expected.showsInstall);
        QCOMPARE(actual.showsStartChatting, expected.showsStartChatting);
    }
};

VANTOREL_APP_TEST(SetupWizardLayoutTest)
#include "SetupWizardLayoutTest.moc"

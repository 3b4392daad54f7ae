// The usual test setup: an AppStateFixture whose chat and embedding services are one scripted
// service, with every list model under QAbstractItemModelTester. One per test function.
#pragma once

#include "tests/app/support/AppStateFixture.h"
#include "tests/support/ScriptedInferenceService.h"

#include <QObject>

#include <memory>

namespace vantorel::test {

class ScriptedAppState {
public:
    ScriptedAppState();
    ~ScriptedAppState();

    // `injectChatService` false: the chat service is the one the stored engine builds.
    AppState& build(bool injectChatService = true);
    AppState& state() { return m_fixture.state(); }
    AppStateFixture& fixture() { return m_fixture; }
    kestrova::test::ScriptedInferenceService& service() { return *m_service; }
    // The id of the selected session.
    QString sessionId();

private:
    AppStateFixture m_fixture;
    std::shared_ptr<kestrova::test::ScriptedInferenceService> m_service;
    std::unique_ptr<QObject> m_watchers;
};

// Files of the shared corpus the tests import.
namespace corpus {
// One short chunk of text.
inline constexpr const char* jointFiling =
    "contracts-cuad-sample/BLACKROCKMUNIHOLDINGSINVESTMENTQUALITYFUND_04_07_2020-EX-99.01-JOINT "
    "FILING AGREEMENT.txt";
// About nine chunks.
inline constexpr const char* maintenanceAgreement =
    "contracts-cuad-sample/AzulSa_20170303_F-1A_EX-10.3_9943903_EX-10.3_Maintenance Agreement2.txt";
} // namespace corpus

} // namespace vantorel::test

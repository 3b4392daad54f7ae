/*
 * Builds the application state around one scripted service, which lives as long as this object,
 * and keeps the model testers under a QObject that is replaced at each build.
 */
#include "tests/app/support/ScriptedAppState.h"

#include "tests/app/support/AppTestHelpers.h"

namespace vantorel::test {

ScriptedAppState::ScriptedAppState()
    : m_service(std::make_shared<kestrova::test::ScriptedInferenceService>("test-embedding")) {}

ScriptedAppState::~ScriptedAppState() {
    // The testers go before the models they watch.
    m_watchers.reset();
    m_fixture.destroy();
}

AppState& ScriptedAppState::build(bool injectChatService) {
    // Testers of an earlier build must go before the fixture builds again, as in the destructor.
    m_watchers.reset();
    m_fixture.environment().inferenceService = injectChatService ? m_service : nullptr;
    m_fixture.environment().embeddingService = m_service;
    AppState& state = m_fixture.build();
    m_watchers = std::make_unique<QObject>();
    watchListModels(state, m_watchers.get());
    return state;
}

QString ScriptedAppState::sessionId() {
    return QString::fromStdString(state().selectedSession()->id);
}

} // namespace vantorel::test

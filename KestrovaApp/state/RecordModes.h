// The modes QML compares, as enums ("Modes" in QML: `AppState.tokenBudgetMode ===
// Modes.ManualCap`): a misspelt value is an error the tooling reports, where a misspelt label
// simply compared false. Each has the same cases, in the same order, as the mode it shows; its
// labels are that mode's stored raw values (AppState's tokenBudgetModeLabels and engineTypes,
// indexed by the enum).
#pragma once

#include "KestrovaApp/state/EngineType.h"

#include "KestrovaEngine/retrieval/BudgetSettings.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantorel::Modes {
Q_NAMESPACE
QML_NAMED_ELEMENT(Modes)

enum class BudgetMode { AutoElastic, ManualCap };
Q_ENUM_NS(BudgetMode)

enum class Engine { Embedded, Ollama, LMStudio, Cloud };
Q_ENUM_NS(Engine)

constexpr BudgetMode toQml(kestrova::TokenBudgetMode mode) {
    return mode == kestrova::TokenBudgetMode::manual ? BudgetMode::ManualCap
                                                     : BudgetMode::AutoElastic;
}
constexpr kestrova::TokenBudgetMode fromQml(BudgetMode mode) {
    return mode == BudgetMode::ManualCap ? kestrova::TokenBudgetMode::manual
                                         : kestrova::TokenBudgetMode::autoElastic;
}

static_assert(static_cast<int>(EngineType::embedded) == static_cast<int>(Engine::Embedded) &&
              static_cast<int>(EngineType::ollama) == static_cast<int>(Engine::Ollama) &&
              static_cast<int>(EngineType::lmStudio) == static_cast<int>(Engine::LMStudio) &&
              static_cast<int>(EngineType::cloud) == static_cast<int>(Engine::Cloud));
constexpr Engine toQml(EngineType engine) {
    return static_cast<Engine>(engine);
}

} // namespace vantorel::Modes

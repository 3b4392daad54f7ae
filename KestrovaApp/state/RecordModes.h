// The modes QML compares, as enums ("Modes" in QML: `AppState.tokenBudgetMode ===
// Modes.ManualCap`): a misspelt value is an error the tooling reports, where a misspelt label
// simply compared false. Each has the same cases, in the same order, as the mode it shows; its
// labels are that mode's stored raw values (AppState's tokenBudgetModeLabels and engineTypes,
// indexed by the enum).
#pragma once

#include "KestrovaApp/state/EngineType.h"

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/retrieval/BudgetSettings.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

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
constexpr EngineType fromQml(Engine engine) {
    return static_cast<EngineType>(engine);
}

} // namespace vantorel::Modes

// Who wrote a message, as QML compares it (`role === MessageRole.User`): the same cases, in the
// same order, as the stored role, whose raw value ("user", "assistant", "system") stays what
// the store holds.
namespace vantorel::MessageRole {
Q_NAMESPACE
QML_ELEMENT

enum class Value { User, Assistant, System };
Q_ENUM_NS(Value)

static_assert(static_cast<int>(kestrova::ChatMessage::Role::user) == static_cast<int>(Value::User) &&
              static_cast<int>(kestrova::ChatMessage::Role::assistant) ==
                  static_cast<int>(Value::Assistant) &&
              static_cast<int>(kestrova::ChatMessage::Role::system) ==
                  static_cast<int>(Value::System));
constexpr Value toQml(kestrova::ChatMessage::Role role) {
    return static_cast<Value>(role);
}

} // namespace vantorel::MessageRole

// What the document pane's sections view shows (`SectionsState.Loading`): the content being
// read, nothing to show, the document's plain text, or its sections as cards.
namespace vantorel::SectionsState {
Q_NAMESPACE
QML_ELEMENT

enum class Value { Loading, Empty, Text, Sections };
Q_ENUM_NS(Value)

} // namespace vantorel::SectionsState

// Which tab the information sheet shows (`AppState.activeCommercialSheet === SheetTab.Privacy`):
// none (the sheet is closed), or the tab, in CommercialSheetTab's order.
namespace vantorel::SheetTab {
Q_NAMESPACE
QML_ELEMENT

enum class Value { None, Updates, Privacy, Terms };
Q_ENUM_NS(Value)

static_assert(static_cast<int>(CommercialSheetTab::updates) + 1 ==
                  static_cast<int>(Value::Updates) &&
              static_cast<int>(CommercialSheetTab::privacy) + 1 ==
                  static_cast<int>(Value::Privacy) &&
              static_cast<int>(CommercialSheetTab::terms) + 1 == static_cast<int>(Value::Terms));
constexpr Value toQml(std::optional<CommercialSheetTab> tab) {
    return tab ? static_cast<Value>(static_cast<int>(*tab) + 1) : Value::None;
}
constexpr std::optional<CommercialSheetTab> fromQml(Value tab) {
    if (tab == Value::None) {
        return std::nullopt;
    }
    return static_cast<CommercialSheetTab>(static_cast<int>(tab) - 1);
}

} // namespace vantorel::SheetTab

// What a citation points at (`target.kind === CitationKind.Page`): nothing (no citation), a
// page, a heading or a sheet's rows.
namespace vantorel::CitationKind {
Q_NAMESPACE
QML_ELEMENT

enum class Value { None, Page, Heading, SheetRow };
Q_ENUM_NS(Value)

} // namespace vantorel::CitationKind

// Which viewer a window's document pane shows (`PaneViewer.Pdf`): none (no document), the PDF's
// pages, the rich preview, or the sections.
namespace vantorel::PaneViewer {
Q_NAMESPACE
QML_ELEMENT

enum class Value { None, Pdf, Rich, Sections };
Q_ENUM_NS(Value)

} // namespace vantorel::PaneViewer

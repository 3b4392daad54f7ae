// The engine choice and the tabs of the information sheet, with their stored and shown texts.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace vantorel {

enum class EngineType { embedded, ollama, lmStudio, cloud };
inline constexpr std::array<EngineType, 4> allEngineTypes = {
    EngineType::embedded, EngineType::ollama, EngineType::lmStudio, EngineType::cloud};
// "Embedded", "Ollama", "LM Studio", "Cloud / API": stored and shown.
std::string_view rawValue(EngineType engine);
QString rawValueText(EngineType engine);
std::optional<EngineType> engineTypeFromRawValue(std::string_view raw);
// The tolerant reading of a stored engine: the raw value, else by the words it holds
// ("embedded", "ollama", "lm studio"/"lmstudio", "cloud"/"api", tested in that order).
std::optional<EngineType> parseEngineType(const std::optional<std::string>& stored);

enum class CommercialSheetTab { updates, privacy, terms };
inline constexpr std::array<CommercialSheetTab, 3> allCommercialSheetTabs = {
    CommercialSheetTab::updates, CommercialSheetTab::privacy, CommercialSheetTab::terms};
// "updates", "privacy", "terms"
std::string_view rawValue(CommercialSheetTab tab);
// "Updates", "Privacy Policy", "Terms of Use"
std::string_view title(CommercialSheetTab tab);
std::optional<CommercialSheetTab> commercialSheetTabFromRawValue(std::string_view raw);

} // namespace vantorel

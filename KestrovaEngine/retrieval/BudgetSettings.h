// The small enumerations of request budgeting that the settings sheet and the preflight card
// offer as pickers: how the output limit is chosen, when a request is held for confirmation,
// and the kind of question.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

// Raw values "Auto-Elastic" and "Manual Cap": the labels and the stored form of the setting.
enum class TokenBudgetMode { autoElastic, manual };
std::string_view rawValue(TokenBudgetMode mode);
std::optional<TokenBudgetMode> tokenBudgetModeFromRawValue(std::string_view raw);
inline constexpr std::array<TokenBudgetMode, 2> allTokenBudgetModes = {TokenBudgetMode::autoElastic,
                                                                       TokenBudgetMode::manual};

// Integer raw values (the stored form): 0, 15, 30 and -1; any other integer is no option.
enum class PreflightThresholdOption { always = 0, seconds15 = 15, seconds30 = 30, never = -1 };
int rawValue(PreflightThresholdOption option);
std::optional<PreflightThresholdOption> preflightThresholdOptionFromRawValue(long long raw);
// "Always Confirm", "Over 15s (Recommended)", "Over 30s", "Off (Auto-Run)".
std::string_view displayName(PreflightThresholdOption option);
inline constexpr std::array<PreflightThresholdOption, 4> allPreflightThresholdOptions = {
    PreflightThresholdOption::always, PreflightThresholdOption::seconds15,
    PreflightThresholdOption::seconds30, PreflightThresholdOption::never};

// Raw values "Targeted", "Moderate", "Deep Analysis", shown on the preflight card.
enum class QueryComplexity { targeted, moderate, broadAnalysis };
std::string_view rawValue(QueryComplexity complexity);
std::optional<QueryComplexity> queryComplexityFromRawValue(std::string_view raw);
inline constexpr std::array<QueryComplexity, 3> allQueryComplexities = {
    QueryComplexity::targeted, QueryComplexity::moderate, QueryComplexity::broadAnalysis};

} // namespace kestrova

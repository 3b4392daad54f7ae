/*
 * Maps the budgeting enumerations to raw values and labels, and reads a raw value back by handing
 * the case list from the header to caseWithRawValue. The budget mode strings and the threshold
 * integers are the stored form, so changing one leaves settings saved earlier without a matching
 * case.
 */
#include "KestrovaEngine/retrieval/BudgetSettings.h"

#include "KestrovaEngine/platform/RawValues.h"

namespace kestrova {

std::string_view rawValue(TokenBudgetMode mode) {
    return mode == TokenBudgetMode::manual ? "Manual Cap" : "Auto-Elastic";
}

std::optional<TokenBudgetMode> tokenBudgetModeFromRawValue(std::string_view raw) {
    return caseWithRawValue(allTokenBudgetModes, raw);
}

int rawValue(PreflightThresholdOption option) {
    return static_cast<int>(option);
}

std::optional<PreflightThresholdOption> preflightThresholdOptionFromRawValue(long long raw) {
    return caseWithRawValue(allPreflightThresholdOptions, raw);
}

std::string_view displayName(PreflightThresholdOption option) {
    switch (option) {
    case PreflightThresholdOption::always:
        return "Always Confirm";
    case PreflightThresholdOption::seconds15:
        return "Over 15s (Recommended)";
    case PreflightThresholdOption::seconds30:
        return "Over 30s";
    case PreflightThresholdOption::never:
        return "Off (Auto-Run)";
    }
    // Reached just for a value outside the enumerators, such as a cast integer; it then shows the
    // label of the option that asks before running.
    return "Always Confirm";
}

std::string_view rawValue(QueryComplexity complexity) {
    switch (complexity) {
    case QueryComplexity::targeted:
        return "Targeted";
    case QueryComplexity::moderate:
        return "Moderate";
    case QueryComplexity::broadAnalysis:
        return "Deep Analysis";
    }
    // Same fallback for a value outside the enumerators.
    return "Targeted";
}

std::optional<QueryComplexity> queryComplexityFromRawValue(std::string_view raw) {
    return caseWithRawValue(allQueryComplexities, raw);
}

} // namespace kestrova

// The planner's estimate of one chat request: its size, the output limit to send, the likely
// answer length and duration, and whether it goes to a cloud engine.
#pragma once

#include "KestrovaEngine/retrieval/BudgetSettings.h"

namespace kestrova {

struct PreflightEstimate {
    int inputTokens = 0;
    int chunkCount = 0;
    int documentCount = 0;
    QueryComplexity complexity = QueryComplexity::targeted;
    int recommendedMaxTokens = 0;
    int expectedOutputMin = 0;
    int expectedOutputMax = 0;
    int estimatedSecondsMin = 0;
    int estimatedSecondsMax = 0;
    bool isCloudRequest = false;

    bool operator==(const PreflightEstimate&) const = default;

    // Whether the request is held for confirmation: always for a cloud request when cloud
    // requests are confirmed; otherwise by the threshold (strictly above 15 or 30 seconds).
    bool shouldConfirm(PreflightThresholdOption threshold, bool confirmCloudRequests) const;
};

} // namespace kestrova

/*
 * The floors are applied in the two-argument constructor, which fromJson also goes through, so a
 * stored rate that is too low is raised as it is read.
 */
#include "KestrovaEngine/retrieval/ModelThroughputProfile.h"

#include <cmath>

namespace kestrova {
namespace {

// The test for a finite value is needed because positive infinity would pass the comparison alone.
// With a floor of 10, 4 becomes 10 and 12 stays 12.
double atLeast(double value, double floor) {
    return std::isfinite(value) && value >= floor ? value : floor;
}

} // namespace

ModelThroughputProfile::ModelThroughputProfile(double prefill, double decode)
    : prefillTokPerSec(atLeast(prefill, 10)), decodeTokPerSec(atLeast(decode, 1)) {
}

json::Value ModelThroughputProfile::toJson() const {
    return {{"prefillTokPerSec", json::number(prefillTokPerSec, "prefillTokPerSec")},
            {"decodeTokPerSec", json::number(decodeTokPerSec, "decodeTokPerSec")}};
}

ModelThroughputProfile ModelThroughputProfile::fromJson(const json::Value& value) {
    json::requireObject(value, "ModelThroughputProfile");
    return ModelThroughputProfile(json::requireDouble(value, "prefillTokPerSec"),
                                  json::requireDouble(value, "decodeTokPerSec"));
}

} // namespace kestrova

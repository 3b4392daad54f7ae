// The measured speed of one model: prompt tokens read and answer tokens written per second.
#pragma once

#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct ModelThroughputProfile {
    double prefillTokPerSec = 10; // never below 10
    double decodeTokPerSec = 1;   // never below 1

    ModelThroughputProfile() = default;
    // A rate that is not finite, or below its floor, becomes the floor (10 and 1).
    ModelThroughputProfile(double prefillTokPerSec, double decodeTokPerSec);

    bool operator==(const ModelThroughputProfile&) const = default;

    // {"prefillTokPerSec": ..., "decodeTokPerSec": ...}
    json::Value toJson() const;
    // Normalises like the constructor; a missing key or a value that is not a number throws
    // json::JsonError.
    static ModelThroughputProfile fromJson(const json::Value& value);
};

} // namespace kestrova

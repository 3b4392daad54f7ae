// Small value types shared by the records: a point in time and a byte string.
#pragma once

#include <chrono>

#include "KestrovaEngine/platform/Bytes.h"

namespace kestrova {

// An instant as seconds since 1970-01-01 00:00:00 UTC, with sub-second precision.
struct Date {
    double secondsSince1970 = 0;

    static Date now() {
        using namespace std::chrono;
        return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
    }
    bool operator==(const Date&) const = default;
    auto operator<=>(const Date&) const = default;
};

} // namespace kestrova

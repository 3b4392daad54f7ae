#include "KestrovaApp/state/ByteCountText.h"

#include <cmath>
#include <cstdio>

namespace vantorel {

namespace {

// The value with at most `decimals` digits after the point, trailing zeros (and a bare point)
// dropped.
std::string trimmed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out(text);
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') {
            out.pop_back();
        }
        if (out.back() == '.') {
            out.pop_back();
        }
    }
    return out;
}

} // namespace

std::string byteCountText(std::int64_t bytes) {
    const double value = static_cast<double>(bytes < 0 ? 0 : bytes);
    // Rounded to the megabyte's tenth first, so 999.96 MB is written as 1 GB, not 1,000 MB.
    const double megabytes = std::round(value / 1e5) / 10.0;
    if (megabytes < 1000.0) {
        return trimmed(megabytes, 1) + " MB";
    }
    return trimmed(value / 1e9, 2) + " GB";
}

} // namespace vantorel

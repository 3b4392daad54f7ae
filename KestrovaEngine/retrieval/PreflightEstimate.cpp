#include "KestrovaEngine/retrieval/PreflightEstimate.h"

namespace kestrova {

bool PreflightEstimate::shouldConfirm(PreflightThresholdOption threshold,
                                      bool confirmCloudRequests) const {
    if (confirmCloudRequests && isCloudRequest) {
        return true;
    }
    switch (threshold) {
    case PreflightThresholdOption::always:
        return true;
    case PreflightThresholdOption::never:
        return false;
    case PreflightThresholdOption::seconds15:
        return estimatedSecondsMax > 15;
    case PreflightThresholdOption::seconds30:
        return estimatedSecondsMax > 30;
    }
    return true;
}

} // namespace kestrova

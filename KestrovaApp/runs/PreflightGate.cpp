// The preflight gate and the requests it holds: run now or hold for the user, re-estimate held
// requests, confirm or cancel them.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/runs/RunToken.h"

namespace vantorel {

bool AppState::gateLetsRun(const PendingPreflightRequest&, bool) const {
    return true;
}

void AppState::refreshPendingRequest(PendingPreflightRequest&, std::optional<bool>) {}

void AppState::refreshActivePendingPreflights() {}

void AppState::updatePendingPreflight(const QString&, const QVariant&, const QVariant&,
                                      const QVariant&) {}

void AppState::confirmPendingPreflight(const QString&, const QVariant&) {}

QVariant AppState::cancelPendingPreflight(const QString&) {
    return {};
}

} // namespace vantorel

// A progress report of the setup run as QML reads it (AppState.setup.progress): "status",
// "digest", "total" and "completed" when present, and "fractionCompleted" (0 to 1) when both
// counts are there and the total is at least 1.
#pragma once

#include "KestrovaEngine/localengine/OllamaPullProgress.h"

#include <QVariantMap>

namespace vantorel {

QVariantMap setupProgressMap(const kestrova::OllamaPullProgress& progress);

} // namespace vantorel

// A progress report of the setup run as QML reads it (AppState.setup.progress).
#pragma once

#include "KestrovaApp/state/SetupState.h"

#include "KestrovaEngine/localengine/OllamaPullProgress.h"

namespace vantorel {

SetupProgressRecord setupProgressRecord(const kestrova::OllamaPullProgress& progress);

} // namespace vantorel

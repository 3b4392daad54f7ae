// Hands the state the makers of the runs it starts (state/RunStarts.h).
// Thread rules: main thread only, before the first AppState starts a run.
#pragma once

namespace vantorel {

void installRunStarts();

} // namespace vantorel

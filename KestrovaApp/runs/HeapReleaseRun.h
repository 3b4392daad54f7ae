// Gives the heap's free memory back to the system on a worker once large work has ended (the
// last import, a closed window), so the main thread never waits on the allocator's locks.
// Thread rules: main thread.
#pragma once

namespace vantorel {

void releaseFreeHeapOnWorker();

} // namespace vantorel

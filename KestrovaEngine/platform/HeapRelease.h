// Hands the heap's free memory back to the system after large work (an import, a closed window).
// The C library keeps what a program frees in its arenas for the next allocation, so without
// this the process stays at the size of its largest work for the rest of its life.
// Thread rules: thread-safe; it takes the allocator's own locks, one arena at a time, so call it
// off any thread that must stay responsive.
#pragma once

namespace kestrova {

// Returns the free memory at the top and inside every arena of the heap to the system; true
// when any was returned.
bool releaseFreeHeap();

} // namespace kestrova

// Gives memory back once large work has ended (the last import, a closed window): the heap's
// free memory on a worker, so the main thread never waits on the allocator's locks, and after an
// import what the import's libraries keep and the windows' cached graphics resources.
// Thread rules: main thread.
#pragma once

namespace vantorel {

void releaseFreeHeapOnWorker();

// Keeps what an import frees returnable, once for the process (later calls do nothing). The
// allocator otherwise raises its thresholds with every large block a parse frees, until each
// worker's heap keeps tens of MiB free at its top that no release can give back: blocks of a
// MiB and more get pages of their own, returned when freed, and a heap's free top is given
// back beyond a quarter of a MiB.
void keepFreedHeapReturnable();

// Once no import runs: frees the text recognition's shared dictionaries and drops the pages of
// the linked-in word table (parsed at the first embedding), asks every shown window's scene
// graph to let go of the graphics resources it holds but does not draw now (the vertex
// buffers, textures and glyph caches of items gone or changed), runs the windows' script
// collector, and once each shown window has drawn its next frame gives the heap's free memory
// back as releaseFreeHeapOnWorker() does (at once when none is shown). What the windows draw
// stays as it is; what they need again is made again on their next frame.
void releaseWhatImportsLeave();

} // namespace vantorel

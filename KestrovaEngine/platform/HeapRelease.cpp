#include "KestrovaEngine/platform/HeapRelease.h"

#include <malloc.h>

namespace kestrova {

bool releaseFreeHeap() {
    // 0: keep no padding at the top; glibc also gives back whole free pages inside each arena.
    return malloc_trim(0) == 1;
}

} // namespace kestrova

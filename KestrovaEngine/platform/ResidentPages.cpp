#include "KestrovaEngine/platform/ResidentPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kestrova {

bool dropFileBackedPages(std::span<const unsigned char> bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) / page * page;
    if (end <= begin) {
        return true;
    }
    // A private file mapping never written has no copy of its own: the kernel discards the
    // pages and reads them from the file again on the next access.
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0;
}

} // namespace kestrova

// An allocator whose every allocation is a mapping of its own, given back to the system the
// moment it is freed. For large blocks that live only while a bigger result is assembled from
// them: from malloc they may land inside the heap (glibc raises its mapping threshold once any
// thread frees a large mapped block, and the application fixes it at 1 MiB), where each freed
// block is a hole the process keeps, and the holes together are as large as the result.
// Thread rules: stateless; any thread.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace kestrova {

template <typename T> struct MappedPagesAllocator {
    using value_type = T;

    MappedPagesAllocator() = default;
    template <typename U> MappedPagesAllocator(const MappedPagesAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 0) {
            return nullptr;
        }
        void* pages = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(pages);
    }
    void deallocate(T* pointer, std::size_t n) noexcept {
        if (pointer) {
            munmap(pointer, n * sizeof(T));
        }
    }

    template <typename U> bool operator==(const MappedPagesAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace kestrova

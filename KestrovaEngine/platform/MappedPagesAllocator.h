// An allocator whose every large allocation (64 KiB or more) is a mapping of its own, given back
// to the system the moment it is freed. For large blocks that live only while a bigger result is
// assembled from them: from malloc they may land inside the heap (glibc raises its mapping
// threshold once any thread frees a large mapped block, and the application fixes it at 1 MiB),
// where each freed block is a hole the process keeps, and the holes together are as large as the
// result. Smaller ones come from the heap as usual: a system call each would cost more than the
// small holes they leave, which the heap reuses.
// Thread rules: stateless; any thread.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

namespace kestrova {

template <typename T> struct MappedPagesAllocator {
    using value_type = T;

    MappedPagesAllocator() = default;
    template <typename U> MappedPagesAllocator(const MappedPagesAllocator<U>&) noexcept {}

    static constexpr std::size_t mappedBytes = std::size_t{64} << 10;

    T* allocate(std::size_t n) {
        if (n * sizeof(T) < mappedBytes) {
            return std::allocator<T>().allocate(n);
        }
        void* pages = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(pages);
    }
    void deallocate(T* pointer, std::size_t n) noexcept {
        if (n * sizeof(T) < mappedBytes) {
            std::allocator<T>().deallocate(pointer, n);
        } else {
            munmap(pointer, n * sizeof(T));
        }
    }

    template <typename U> bool operator==(const MappedPagesAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace kestrova

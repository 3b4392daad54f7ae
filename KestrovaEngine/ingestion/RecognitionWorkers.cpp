#include "KestrovaEngine/ingestion/RecognitionWorkers.h"

#include <algorithm>
#include <thread>

namespace kestrova {

std::size_t recognitionWorkerCount(int requested, unsigned cores, MachineMemory memory) {
    std::size_t count =
        requested > 0 ? static_cast<std::size_t>(requested) : std::max<std::size_t>(1, cores);
    auto bound = [&](std::uint64_t bytes, std::uint64_t share) {
        if (bytes > 0) {
            count = std::min<std::size_t>(count, bytes / share / kRecognitionWorkerBytes);
        }
    };
    bound(memory.physicalBytes, 4);
    bound(memory.availableBytes, 2);
    return std::max<std::size_t>(1, count);
}

std::size_t recognitionWorkerCount(int requested) {
    return recognitionWorkerCount(requested, std::thread::hardware_concurrency(),
                                  usableMemory(physicalMemory()));
}

} // namespace kestrova

#include "KestrovaEngine/ingestion/RecognitionWorkers.h"

#include <algorithm>
#include <thread>

#include "KestrovaEngine/inference/HardwareDetector.h"

namespace kestrova {

std::size_t recognitionWorkerCount(int requested, unsigned cores, std::uint64_t memoryBytes) {
    std::size_t count =
        requested > 0 ? static_cast<std::size_t>(requested) : std::max<std::size_t>(1, cores);
    if (memoryBytes > 0) {
        std::uint64_t fit = memoryBytes / 4 / kRecognitionWorkerBytes;
        count = std::min<std::size_t>(count, static_cast<std::size_t>(fit));
    }
    return std::max<std::size_t>(1, count);
}

std::size_t recognitionWorkerCount(int requested) {
    return recognitionWorkerCount(requested, std::thread::hardware_concurrency(),
                                  HardwareDetector::physicalMemory());
}

} // namespace kestrova

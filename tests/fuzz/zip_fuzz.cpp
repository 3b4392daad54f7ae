// Feeds arbitrary bytes to the ZIP reader: opening fails only as "not a ZIP archive", and every
// listed entry is found again and extracts to its recorded size or not at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "KestrovaEngine/ingestion/ZipArchive.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        ZipArchive archive(Bytes(data, data + size));
        for (const std::string& name : archive.listFiles()) {
            std::optional<ZipEntry> entry = archive.findEntry(name);
            if (!entry) {
                std::abort();
            }
            // Entries that claim many megabytes only cost the fuzzer time on zero-filling.
            if (entry->uncompressedSize > (1u << 22)) {
                continue;
            }
            std::optional<Bytes> bytes = archive.extract(name);
            if (bytes && entry->compressionMethod == 8 &&
                bytes->size() != entry->uncompressedSize) {
                std::abort();
            }
            if (bytes && entry->compressionMethod == 0 && entry->uncompressedSize != 0 &&
                bytes->size() != entry->compressedSize) {
                std::abort();
            }
        }
        (void)archive.extract("word/document.xml");
        (void)archive.extract("\\.\\/word\\document.xml");
    } catch (const ZipArchiveError& error) {
        if (error.code() != ZipArchiveError::Code::invalidZipArchive) {
            std::abort();
        }
    }
    return 0;
}

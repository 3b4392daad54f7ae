// Feeds arbitrary bytes to the RTF reader: it must never crash, hang or read out of bounds, and
// whatever it returns must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "KestrovaEngine/ingestion/RTFTextReader.h"
#include "KestrovaEngine/platform/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto text = kestrova::RTFTextReader::plainText(input)) {
        if (!kestrova::encoding::isValidUtf8(*text)) {
            std::abort();
        }
    }
    return 0;
}

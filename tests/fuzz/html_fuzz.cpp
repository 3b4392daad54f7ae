// Feeds arbitrary bytes to the HTML text extraction: no crash, no unbounded recursion, and the
// text it returns is valid UTF-8 (the reader is told the bytes are UTF-8).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "KestrovaEngine/ingestion/HTMLTextExtractor.h"
#include "KestrovaEngine/platform/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto text = kestrova::HTMLTextExtractor::visibleText(input)) {
        if (!kestrova::encoding::isValidUtf8(*text)) {
            std::abort();
        }
    }
    return 0;
}

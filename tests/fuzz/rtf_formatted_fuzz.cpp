// Feeds arbitrary bytes to the formatted RTF reader: never a crash, its runs are non-empty valid
// UTF-8, and its plain text is the plain reader's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "KestrovaEngine/ingestion/RTFFormattedTextReader.h"
#include "KestrovaEngine/ingestion/RTFTextReader.h"
#include "KestrovaEngine/platform/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto formatted = kestrova::RTFFormattedTextReader::read(input);
    auto plain = kestrova::RTFTextReader::plainText(input);
    if (formatted.has_value() != plain.has_value()) {
        std::abort();
    }
    if (!formatted) {
        return 0;
    }
    for (const kestrova::FormattedParagraph* paragraph : formatted->paragraphs()) {
        for (const kestrova::TextRun& run : paragraph->runs) {
            if (run.text.empty() || !kestrova::encoding::isValidUtf8(run.text)) {
                std::abort();
            }
        }
    }
    if (formatted->plainText() != *plain) {
        std::abort();
    }
    return 0;
}

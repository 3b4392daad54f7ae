#include "KestrovaApp/viewer/RawTextReader.h"

#include "KestrovaEngine/platform/TextEncoding.h"

#include <fstream>

namespace vantorel {

namespace {

// Drops a multi-byte character that the cap cut in two, so the kept bytes stay valid UTF-8.
void cutToCharacterBoundary(std::string& bytes) {
    std::size_t lead = bytes.size();
    std::size_t back = 0;
    while (lead > 0 && back < 4) {
        --lead;
        ++back;
        const auto byte = static_cast<unsigned char>(bytes[lead]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (length > back) {
                bytes.resize(lead);
            }
            return;
        }
    }
}

} // namespace

RawText readRawText(const std::filesystem::path& file, std::size_t byteCap) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    // One byte past the cap tells whether there is more.
    std::string bytes(byteCap + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        return {};
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    RawText result;
    if (bytes.size() > byteCap) {
        bytes.resize(byteCap);
        cutToCharacterBoundary(bytes);
        result.truncated = true;
    }
    if (!kestrova::encoding::isValidUtf8(bytes)) {
        return {};
    }
    result.text = std::move(bytes);
    return result;
}

} // namespace vantorel

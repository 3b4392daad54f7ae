#include "KestrovaEngine/platform/RawDeflateDecoder.h"

#include <limits>

#include <zlib.h>

namespace kestrova {

std::size_t RawDeflateDecoder::decode(const std::uint8_t* source, std::size_t sourceSize,
                                      std::uint8_t* destination, std::size_t capacity) {
    constexpr std::size_t zlibLimit = std::numeric_limits<uInt>::max();
    if (capacity == 0 || sourceSize > zlibLimit || capacity > zlibLimit) {
        return 0;
    }
    z_stream stream{};
    // A negative window size selects raw DEFLATE: no header, no trailing checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return 0;
    }
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = static_cast<uInt>(sourceSize);
    stream.next_out = destination;
    stream.avail_out = static_cast<uInt>(capacity);
    int status = inflate(&stream, Z_FINISH);
    std::size_t written = stream.total_out;
    inflateEnd(&stream);
    // A full destination is what the caller asked for, whatever follows in the stream.
    if (written == capacity) {
        return written;
    }
    if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR ||
        status == Z_NEED_DICT) {
        return 0;
    }
    return written;
}

} // namespace kestrova

// One-shot decoding of a raw DEFLATE stream (no zlib or gzip wrapper) into a buffer of fixed
// capacity, over zlib. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

struct RawDeflateDecoder {
    // Decodes source into destination and returns the number of bytes written: never more than
    // capacity, and 0 when the stream is malformed before the destination is full. A stream that
    // ends early gives the bytes it produced; one that would produce more than capacity stops
    // with a full destination.
    static std::size_t decode(const std::uint8_t* source, std::size_t sourceSize,
                              std::uint8_t* destination, std::size_t capacity);
};

} // namespace kestrova

// The arithmetic of the on-device embeddings: resampling a vector to the engine's dimension,
// scaling it to unit length, and the deterministic hashed embedding that stands in when no
// language model of the platform gives a vector. Results are bit-for-bit repeatable: every
// step is done in the precision and order written here, never reassociated.
// Thread-safe: pure functions without state.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestrova::embedding {

// Linear interpolation of `source` onto `targetLength` entries (0 or less: none; an empty
// source gives zeros). Equal lengths only convert to 32-bit floats.
std::vector<float> resampleVector(std::span<const double> source, std::int64_t targetLength);

// `vector` resampled to `targetDimension` when its length differs, then scaled to unit length
// unless its norm is 1e-6 or less (an all-zero vector stays all zeros).
std::vector<float> normalizeVector(std::vector<float> vector, std::int64_t targetDimension);

// The seed of a text: the first 8 bytes of the SHA-256 of its UTF-8 bytes, little-endian; a
// zero seed becomes 0x9E3779B97F4A7C15 so that the xorshift generator never sticks at zero.
std::uint64_t hashToken(std::string_view text);

// The hashed embedding of a trimmed text: one xorshift layer seeded by the whole text, plus a
// half-weight layer per lower-cased alphanumeric token, scaled to unit length.
std::vector<float> generateHashedEmbedding(std::string_view trimmed, std::int64_t dimension);

} // namespace kestrova::embedding

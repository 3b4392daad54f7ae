/*
 * Turns a vector or a text into 32-bit floats of a requested length, then scales them. Vectors go
 * through normalizeVector, which resamples only when the length differs. Texts go through
 * generateHashedEmbedding, where the whole text and its tokens become seeds and each seed drives a
 * pseudo-random layer added onto the output. The order of the float additions is part of the
 * result, so regrouping them can change the output bits.
 */
#include "KestrovaEngine/inference/EmbeddingMath.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "KestrovaEngine/platform/Sha256.h"
#include "KestrovaEngine/platform/TextWords.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::embedding {
namespace {

// Negative lengths are caught before the cast, which would turn -1 into the largest size_t.
std::size_t lengthOf(std::int64_t n) {
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Sum of squares accumulated in order in 32-bit floats, then the scale by 1/sqrt in 32 bits.
void scaleToUnitLength(std::vector<float>& v) {
    float sum = 0.0f;
    for (float x : v) {
        sum += x * x;
    }
    float norm = std::sqrt(sum);
    // The negated comparison also catches a NaN norm, so such a vector is left as it is.
    if (!(norm > 1e-6f)) {
        return;
    }
    float scale = 1.0f / norm;
    for (float& x : v) {
        x *= scale;
    }
}

inline std::uint64_t xorshiftStep(std::uint64_t state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// The generator's output as a value in [-1, 1): the low 32 bits as a signed integer over 2^31.
inline float unitValue(std::uint64_t state) {
    auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(state));
    return static_cast<float>(low) / 2147483648.0f;
}

void addLayer(std::vector<float>& out, std::uint64_t seed, bool halfWeight) {
    std::uint64_t state = seed;
    for (float& entry : out) {
        state = xorshiftStep(state);
        float value = unitValue(state);
        entry += halfWeight ? value * 0.5f : value;
    }
}

// Token layers four at a time: the generators run side by side (independent chains the CPU can
// overlap), while each entry still receives the tokens' values strictly in token order.
void addTokenLayers(std::vector<float>& out, std::span<const std::uint64_t> seeds) {
    std::size_t t = 0;
    for (; t + 4 <= seeds.size(); t += 4) {
        std::array<std::uint64_t, 4> state{seeds[t], seeds[t + 1], seeds[t + 2], seeds[t + 3]};
        for (float& entry : out) {
            std::array<float, 4> value;
            for (std::size_t k = 0; k < 4; ++k) {
                state[k] = xorshiftStep(state[k]);
                value[k] = unitValue(state[k]) * 0.5f;
            }
            // Summing the four values first would round differently. With six tokens, each entry
            // gets tokens 0 to 3 here, then 4 and 5 from the loop below.
            entry += value[0];
            entry += value[1];
            entry += value[2];
            entry += value[3];
        }
    }
    for (; t < seeds.size(); ++t) {
        addLayer(out, seeds[t], true);
    }
}

} // namespace

std::vector<float> resampleVector(std::span<const double> source, std::int64_t targetLength) {
    std::size_t n = lengthOf(targetLength);
    std::vector<float> out(n, 0.0f);
    std::size_t m = source.size();
    if (m == 0 || n == 0) {
        return out;
    }
    if (n == m) {
        std::transform(source.begin(), source.end(), out.begin(),
                       [](double x) { return static_cast<float>(x); });
        return out;
    }
    const double dm = static_cast<double>(m);
    const double dn = static_cast<double>(n);
    for (std::size_t j = 0; j < n; ++j) {
        // The position stays below m because j < n. Stretching {0, 1} to four entries reads
        // positions 0, 0.5, 1 and 1.5 and gives 0, 0.5, 1, 1.
        double p = (dm * static_cast<double>(j)) / dn;
        double lo = std::floor(p);
        auto loIndex = static_cast<std::size_t>(lo);
        // At the last source entry the upper neighbour is that entry itself, which keeps the read
        // in range.
        std::size_t hiIndex = std::min(loIndex + 1, m - 1);
        float f = static_cast<float>(p - lo);
        float a = static_cast<float>(source[loIndex]);
        float b = static_cast<float>(source[hiIndex]);
        out[j] = (1.0f - f) * a + f * b;
    }
    return out;
}

std::vector<float> normalizeVector(std::vector<float> vector, std::int64_t targetDimension) {
    if (vector.size() != lengthOf(targetDimension)) {
        std::vector<double> wide(vector.begin(), vector.end());
        vector = resampleVector(wide, targetDimension);
    }
    scaleToUnitLength(vector);
    return vector;
}

std::uint64_t hashToken(std::string_view text) {
    Sha256::Digest digest = Sha256::digest(text);
    std::uint64_t seed = 0;
    for (int i = 7; i >= 0; --i) {
        // Byte 7 goes in first and byte 0 last, so digest bytes 01 00 00 00 00 00 00 00 give the
        // seed 1.
        seed = (seed << 8) | digest[static_cast<std::size_t>(i)];
    }
    return seed == 0 ? 0x9E3779B97F4A7C15ULL : seed;
}

std::vector<float> generateHashedEmbedding(std::string_view trimmed, std::int64_t dimension) {
    std::vector<float> out(lengthOf(dimension), 0.0f);
    if (out.empty()) {
        return out;
    }
    std::string lower = unicode::lowercased(trimmed);
    auto tokens = words::splitAlphanumeric(lower);
    std::vector<std::uint64_t> seeds;
    seeds.reserve(tokens.size());
    for (std::string_view token : tokens) {
        // Repeated tokens are not merged: in "red red blue" the layer of "red" is added twice at
        // half weight.
        seeds.push_back(hashToken(token));
    }
    // The whole text is hashed with its letter case kept, so "Red" and "red" differ in this layer
    // only.
    addLayer(out, hashToken(trimmed), false);
    addTokenLayers(out, seeds);
    scaleToUnitLength(out);
    return out;
}

} // namespace kestrova::embedding

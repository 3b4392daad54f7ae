/*
 * Cosine similarity is assembled from three dot products, and the guards against zero, infinite
 * and NaN values sit in the step that combines them. A caller that already has the dot product and
 * both sums of squares can go straight to that step.
 */
#include "KestrovaEngine/storage/AcceleratedMath.h"

#include <cmath>

namespace kestrova::AcceleratedMath {
namespace {

constexpr std::size_t lanes = 16;

// Folds the upper half onto the lower at widths 8, 4, 2 and 1, overwriting the array; this needs a
// power of two.
float reduce(float (&acc)[lanes]) {
    for (std::size_t width = lanes / 2; width > 0; width /= 2) {
        for (std::size_t j = 0; j < width; ++j) {
            acc[j] += acc[j + width];
        }
    }
    return acc[0];
}

} // namespace

float dotProduct(const float* a, const float* b, std::size_t count) {
    float acc[lanes] = {};
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        for (std::size_t j = 0; j < lanes; ++j) {
            acc[j] += a[i + j] * b[i + j];
        }
    }
    // The last count % 16 products go to the first lanes: with 20 elements, lanes 0 to 3 take one
    // more each.
    for (std::size_t j = 0; i + j < count; ++j) {
        acc[j] += a[i + j] * b[i + j];
    }
    return reduce(acc);
}

float sumOfSquares(const float* a, std::size_t count) {
    return dotProduct(a, a, count);
}

void multiply(float* a, std::size_t count, float factor) {
    for (std::size_t i = 0; i < count; ++i) {
        a[i] *= factor;
    }
}

float cosineFromParts(float dot, float sumOfSquaresA, float sumOfSquaresB) {
    // Two roots keep the product in range: sums of 1e20 each would overflow a float if multiplied
    // first.
    const float denominator = std::sqrt(sumOfSquaresA) * std::sqrt(sumOfSquaresB);
    if (!(denominator > 0) || std::isinf(denominator) || std::isnan(denominator)) {
        return 0;
    }
    const float ratio = dot / denominator;
    if (std::isinf(ratio) || std::isnan(ratio)) {
        return 0;
    }
    if (ratio > 1) {
        return 1;
    }
    if (ratio < -1) {
        return -1;
    }
    return ratio;
}

float cosineSimilarity(std::span<const float> a, std::span<const float> b) {
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    return cosineFromParts(dotProduct(a.data(), b.data(), a.size()),
                           sumOfSquares(a.data(), a.size()), sumOfSquares(b.data(), b.size()));
}

} // namespace kestrova::AcceleratedMath

// Single-precision vector routines for cosine similarity and for normalising embeddings.
// Every routine sums in one fixed order (sixteen interleaved partial sums, then a fixed pairwise
// reduction), so a value is the same in every build and on every call, while the compiler can
// still turn the loops into vector instructions.
// Thread rules: pure functions, safe from any thread.
#pragma once

#include <cstddef>
#include <span>

namespace kestrova::AcceleratedMath {

float dotProduct(const float* a, const float* b, std::size_t count);
float sumOfSquares(const float* a, std::size_t count);
// Multiplies every element by `factor` in place.
void multiply(float* a, std::size_t count, float factor);

// The cosine similarity from its parts: 0 when the denominator sqrt(sa) * sqrt(sb) is not
// greater than 0 or not finite, or when the ratio is not finite; otherwise the ratio clamped
// to -1 to 1.
float cosineFromParts(float dot, float sumOfSquaresA, float sumOfSquaresB);

// The cosine similarity of two lists; 0 when they differ in length or are empty.
float cosineSimilarity(std::span<const float> a, std::span<const float> b);

} // namespace kestrova::AcceleratedMath

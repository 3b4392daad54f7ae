/*
 * Turns a word vector package into the bytes of a compact word table. The file's digest is
 * compared before parsing; then the candidate words are kept in package order, their vectors
 * scaled to unit length and weighted down by estimated frequency. The direction these rows share
 * most is computed from all of them, subtracted from each, and the result quantised to signed
 * bytes. Order matters: the direction depends on the weights, and the byte scales on the values
 * left after the subtraction.
 */
#include "tools/wordtable/WordTableRecipe.h"

#include "tools/wordtable/FunctionWords.h"

#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace kestrova::wordtable {
namespace {

// U_GET_GC_MASK yields a single bit for the character's general category, so one AND tests all the
// letter, mark and number categories together.
bool isLetterMarkOrNumber(UChar32 c) {
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Lower-cases a copy and compares, so characters without case, such as digits or Chinese
// characters, count as lower case. Text that ICU cannot convert is reported as not lower case.
bool isLowerCase(std::string_view word) {
    std::u16string utf16(word.size() * 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(utf16.data()), int32_t(utf16.size()), &length,
                  word.data(), int32_t(word.size()), &status);
    if (U_FAILURE(status)) {
        return false;
    }
    utf16.resize(std::size_t(length));
    // Lower-casing can lengthen a string, hence the larger buffer.
    std::u16string lower(utf16.size() * 3 + 4, u'\0');
    status = U_ZERO_ERROR;
    const int32_t lowerLength =
        u_strToLower(reinterpret_cast<UChar*>(lower.data()), int32_t(lower.size()),
                     reinterpret_cast<const UChar*>(utf16.data()), length, "", &status);
    if (U_FAILURE(status)) {
        return false;
    }
    lower.resize(std::size_t(lowerLength));
    return lower == utf16;
}

// The largest eigenvalue's eigenvector of a symmetric matrix (n x n, row after row), by cyclic
// Jacobi rotations: exact to rounding, and the same operations in the same order on every run.
std::vector<double> topEigenvector(std::vector<double> a, std::size_t n) {
    // v starts as the identity and collects each rotation, so that its columns end up as the
    // eigenvectors and keep unit length.
    std::vector<double> v(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        v[i * n + i] = 1.0;
    }
    double total = 0;
    for (double x : a) {
        total += x * x;
    }
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0;
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                off += a[p * n + q] * a[p * n + q];
            }
        }
        // The limit is relative to the sum of squares of the whole matrix, so the scale of the
        // input does not matter. An all-zero matrix stops here at once and yields the first unit
        // vector.
        if (off <= total * 1e-30) {
            break;
        }
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                const double apq = a[p * n + q];
                if (apq == 0.0) {
                    continue;
                }
                // Picks the rotation that makes a[p][q] zero, taking the smaller of the two
                // possible angles (at most 45 degrees). For the matrix 2 1 / 1 2, theta is 0, t is
                // 1 and c = s = 0.707; the diagonal becomes 1 and 3, and the second column of v is
                // (0.707, 0.707). A theta of zero must count as positive, or t would be 0 and
                // nothing would turn.
                const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (std::size_t k = 0; k < n; ++k) {
                    const double akp = a[k * n + p];
                    const double akq = a[k * n + q];
                    a[k * n + p] = c * akp - s * akq;
                    a[k * n + q] = s * akp + c * akq;
                }
                // Works on the columns just rotated: the two loops together apply the rotation
                // from both sides, which keeps the matrix symmetric and its eigenvalues unchanged.
                for (std::size_t k = 0; k < n; ++k) {
                    const double apk = a[p * n + k];
                    const double aqk = a[q * n + k];
                    a[p * n + k] = c * apk - s * aqk;
                    a[q * n + k] = s * apk + c * aqk;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double vkp = v[k * n + p];
                    const double vkq = v[k * n + q];
                    v[k * n + p] = c * vkp - s * vkq;
                    v[k * n + q] = s * vkp + c * vkq;
                }
            }
        }
    }
    // The diagonal now holds the eigenvalues. On a tie the first one wins, which keeps the choice
    // repeatable.
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (a[i * n + i] > a[best * n + best]) {
            best = i;
        }
    }
    std::vector<double> u(n);
    for (std::size_t k = 0; k < n; ++k) {
        u[k] = v[k * n + best];
    }
    return u;
}

// Writes the lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(std::uint8_t(value >> shift));
    }
}

std::uint32_t checkedU32(std::size_t value) {
    if (value > 0xFFFFFFFFu) {
        throw std::runtime_error("The word table is too large for its file layout.");
    }
    return std::uint32_t(value);
}

std::string sha256Hex(std::string_view bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        throw std::runtime_error("SHA-256 failed.");
    }
    // The digits are lower case, and the digest is later compared as text, so an expected digest
    // in capitals would not match.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

} // namespace

// Accepts a non-empty word made only of letters, marks and numbers, in lower case and not a
// function word. "2020" passes; "don't" fails on its apostrophe and "Paris" on its capital.
bool isCandidateWord(std::string_view word) {
    // ICU indexes text with int32_t, so longer words could not be walked.
    if (word.empty() || word.size() > 0x7FFFFFFF) {
        return false;
    }
    bool ascii = true;
    for (int32_t i = 0; i < int32_t(word.size());) {
        UChar32 c = 0;
        U8_NEXT(word.data(), i, int32_t(word.size()), c);
        // U8_NEXT gives a negative value for malformed UTF-8, which is refused before the category
        // lookup.
        if (c < 0 || !isLetterMarkOrNumber(c)) {
            return false;
        }
        ascii = ascii && c < 0x80;
    }
    // Plain ASCII needs only a range test; other words take the slower route through ICU.
    if (ascii ? std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })
              : !isLowerCase(word)) {
        return false;
    }
    return !isFunctionWord(word);
}

WeightedRows weightRows(const WordVectorPackage& package, const WordTableRecipe& recipe) {
    // The Zipf estimate needs the harmonic number of the whole list, filtered words included.
    double harmonic = 0;
    for (std::size_t k = 1; k <= package.words.size(); ++k) {
        harmonic += 1.0 / double(k);
    }
    WeightedRows rows;
    rows.dimension = package.dimension;
    const std::size_t d = package.dimension;
    // Stops at rowCount accepted words, not at rowCount package entries, so skipped words do not
    // use up rows.
    for (std::size_t i = 0; i < package.words.size() && rows.words.size() < recipe.rowCount; ++i) {
        const std::string& word = package.words[i];
        if (!isCandidateWord(word)) {
            continue;
        }
        const std::vector<double>& vector = package.vectors[i];
        if (vector.size() != d) {
            throw std::runtime_error("The word vector package has no vector for \"" + word + "\".");
        }
        double squares = 0;
        for (double x : vector) {
            squares += x * x;
        }
        const double length = std::sqrt(squares);
        // Written as a negation so that a NaN length is refused along with zero, before the
        // division below.
        if (!(length > 0)) {
            throw std::runtime_error("The vector for \"" + word + "\" has no length.");
        }
        // The rank is the word's place in the whole package, so it relies on the list running from
        // most to least frequent. In a list of three words the harmonic number is 1.8333, and the
        // third word's frequency is 0.3333 / 1.8333 = 0.18. The weight is one half where the
        // frequency equals weightParameter, and nears 1 for rarer words.
        const double rank = double(i + 1);
        const double frequency = (1.0 / rank) / harmonic;
        const double weight = recipe.weightParameter / (recipe.weightParameter + frequency);
        rows.words.push_back(word);
        rows.frequencies.push_back(frequency);
        for (double x : vector) {
            rows.values.push_back(x / length * weight);
        }
    }
    return rows;
}

// Sums the outer product of each row with itself, times the word's frequency, and takes the
// strongest eigenvector. The mean is not subtracted first, so an offset shared by all rows counts
// towards the direction.
std::vector<double> commonDirection(const WeightedRows& rows) {
    const std::size_t d = rows.dimension;
    std::vector<double> moments(d * d, 0.0);
    for (std::size_t r = 0; r < rows.words.size(); ++r) {
        const double* v = &rows.values[r * d];
        const double p = rows.frequencies[r];
        for (std::size_t i = 0; i < d; ++i) {
            for (std::size_t j = 0; j < d; ++j) {
                moments[i * d + j] += p * v[i] * v[j];
            }
        }
    }
    return topEigenvector(std::move(moments), d);
}

// The direction must have unit length, or the projection would be removed only in part or
// overshot. With direction (0, 1), the row (3, 4) has dot 4 and becomes (3, 0). The direction's
// sign makes no difference, since it cancels out.
void removeDirection(WeightedRows& rows, const std::vector<double>& direction) {
    const std::size_t d = rows.dimension;
    for (std::size_t r = 0; r < rows.words.size(); ++r) {
        double* v = &rows.values[r * d];
        double dot = 0;
        for (std::size_t i = 0; i < d; ++i) {
            dot += v[i] * direction[i];
        }
        for (std::size_t i = 0; i < d; ++i) {
            v[i] -= dot * direction[i];
        }
    }
}

// Layout: the four-byte mark, word count, dimension and text size; one end offset per word; the
// texts run together; one float scale per row; then the rows as signed bytes. A reader finds a
// word's start from the previous end: "ab" and "cde" give text size 5 and ends 2 and 5.
std::vector<std::uint8_t> encodeWordTable(const WeightedRows& rows) {
    const std::size_t d = rows.dimension;
    const std::size_t n = rows.words.size();
    std::vector<std::uint8_t> out = {'K', 'W', 'T', '1'};
    appendU32(out, checkedU32(n));
    appendU32(out, checkedU32(d));
    std::size_t textBytes = 0;
    for (const std::string& word : rows.words) {
        textBytes += word.size();
    }
    appendU32(out, checkedU32(textBytes));
    std::size_t end = 0;
    for (const std::string& word : rows.words) {
        end += word.size();
        appendU32(out, checkedU32(end));
    }
    for (const std::string& word : rows.words) {
        out.insert(out.end(), word.begin(), word.end());
    }
    std::vector<float> scales(n);
    for (std::size_t r = 0; r < n; ++r) {
        double largest = 0;
        for (std::size_t i = 0; i < d; ++i) {
            largest = std::max(largest, std::fabs(rows.values[r * d + i]));
        }
        // The row's largest magnitude maps to 127. For the row (1.27, -0.3) the scale is 0.01 and
        // the bytes are 127 and -30.
        scales[r] = float(largest / 127.0);
        appendU32(out, std::bit_cast<std::uint32_t>(scales[r]));
    }
    for (std::size_t r = 0; r < n; ++r) {
        // Divides by the scale as rounded to float, the very number stored, so that byte times
        // scale comes closest to the original value.
        const double scale = scales[r];
        for (std::size_t i = 0; i < d; ++i) {
            // A row that is all zero has scale 0 and is written as zeros instead of being divided
            // by it.
            long q = scale > 0 ? std::lround(rows.values[r * d + i] / scale) : 0;
            q = std::clamp(q, -127L, 127L);
            out.push_back(std::uint8_t(std::int8_t(q)));
        }
    }
    return out;
}

std::vector<std::uint8_t> buildWordTable(const WordVectorPackage& package,
                                         const WordTableRecipe& recipe) {
    WeightedRows rows = weightRows(package, recipe);
    if (rows.words.empty()) {
        throw std::runtime_error("The word vector package has no word the table can hold.");
    }
    // The direction is complete before the first row changes; updating rows while still measuring
    // them would give a different result.
    removeDirection(rows, commonDirection(rows));
    return encodeWordTable(rows);
}

std::vector<std::uint8_t> buildWordTableFromFile(const std::string& path,
                                                 std::string_view expectedSha256,
                                                 const WordTableRecipe& recipe) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("Cannot read the word vector package " + path + ".");
    }
    const std::string json((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad()) {
        throw std::runtime_error("Cannot read the word vector package " + path + ".");
    }
    // An empty digest skips the comparison. Otherwise a file with other contents is refused before
    // it is parsed.
    if (!expectedSha256.empty()) {
        const std::string actual = sha256Hex(json);
        if (actual != expectedSha256) {
            throw std::runtime_error("The word vector package " + path + " has SHA-256 " + actual +
                                     ", not the pinned " + std::string(expectedSha256) + ".");
        }
    }
    // The reader receives the same word test that weightRows applies, so both must agree on which
    // words need a vector.
    return buildWordTable(readWordVectorPackage(json, isCandidateWord), recipe);
}

} // namespace kestrova::wordtable

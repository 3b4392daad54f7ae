#include "KestrovaEngine/platform/WordTable.h"

#include "KestrovaEngine/platform/EmbeddedWordTable.h"
#include "KestrovaEngine/platform/UnicodeText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kestrova {
namespace {

// Bytes of a word kept in its record; longer words (one in 50,000) are compared in m_text too.
constexpr std::size_t kInlineKey = 20;
constexpr std::size_t kScaleAt = 0;
constexpr std::size_t kLengthAt = 4;
constexpr std::size_t kKeyAt = 8;
constexpr std::size_t kValuesAt = kKeyAt + kInlineKey;
constexpr std::size_t kCacheLine = 64;
// Words up to this length are folded on the stack.
constexpr std::size_t kStackKeyBytes = 64;

std::uint32_t readU32(std::span<const unsigned char> file, std::size_t at) {
    return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 |
           std::uint32_t(file[at + 2]) << 16 | std::uint32_t(file[at + 3]) << 24;
}

std::uint64_t load64(const unsigned char* p) {
    std::uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

// A quick multiplicative hash over whole eight-byte words of a zero-padded key: the lookup runs
// for every word of every chunk, so it has to cost a few nanoseconds.
std::uint64_t hashPadded(const unsigned char* key, std::size_t length) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (length * 0xC2B2AE3D27D4EB4Full);
    for (std::size_t i = 0; i < length; i += 8) {
        h = (h ^ load64(key + i)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 32;
    return h;
}

// A key copied into a zero-padded buffer as findPadded() wants it.
std::vector<unsigned char> padded(std::string_view key) {
    std::vector<unsigned char> buffer(std::max(kInlineKey, key.size()) + 8, 0);
    std::memcpy(buffer.data(), key.data(), key.size());
    return buffer;
}

[[noreturn]] void malformed(const std::string& why) {
    throw WordTableError("The word table is malformed: " + why + ".");
}

} // namespace

void WordTable::AlignedFree::operator()(unsigned char* p) const {
    ::operator delete[](p, std::align_val_t(kCacheLine));
}

WordTable::WordTable(std::span<const unsigned char> file) {
    if (file.size() < 16 || std::memcmp(file.data(), "KWT1", 4) != 0) {
        malformed("no table header");
    }
    m_rowCount = readU32(file, 4);
    m_dimension = readU32(file, 8);
    const std::size_t textBytes = readU32(file, 12);
    if (m_rowCount == 0 || m_dimension == 0) {
        malformed("no rows");
    }
    // 64-bit arithmetic: no 32-bit field can make these overflow.
    const std::size_t endsAt = 16;
    const std::size_t textAt = endsAt + 4 * m_rowCount;
    const std::size_t scalesAt = textAt + textBytes;
    const std::size_t valuesAt = scalesAt + 4 * m_rowCount;
    if (file.size() != valuesAt + m_rowCount * m_dimension) {
        malformed("wrong size");
    }
    m_ends.resize(m_rowCount);
    std::uint32_t previous = 0;
    for (std::size_t r = 0; r < m_rowCount; ++r) {
        m_ends[r] = readU32(file, endsAt + 4 * r);
        if (m_ends[r] <= previous) {
            malformed("an empty word");
        }
        m_longestWord = std::max<std::size_t>(m_longestWord, m_ends[r] - previous);
        previous = m_ends[r];
    }
    if (previous != textBytes) {
        malformed("words and text differ in length");
    }
    m_text.assign(reinterpret_cast<const char*>(file.data() + textAt), textBytes);

    m_stride = (kValuesAt + m_dimension + kCacheLine - 1) / kCacheLine * kCacheLine;
    const std::size_t recordBytes = m_stride * m_rowCount;
    m_records.reset(
        static_cast<unsigned char*>(::operator new[](recordBytes, std::align_val_t(kCacheLine))));
    std::memset(m_records.get(), 0, recordBytes);
    for (std::size_t r = 0; r < m_rowCount; ++r) {
        unsigned char* rec = m_records.get() + r * m_stride;
        const float scale = std::bit_cast<float>(readU32(file, scalesAt + 4 * r));
        if (!std::isfinite(scale) || scale < 0.0f) {
            malformed("a row's scale is negative or not finite");
        }
        const std::string_view word = wordAt(r);
        const std::uint32_t length = std::uint32_t(word.size());
        std::memcpy(rec + kScaleAt, &scale, 4);
        std::memcpy(rec + kLengthAt, &length, 4);
        std::memcpy(rec + kKeyAt, word.data(), std::min(word.size(), kInlineKey));
        std::memcpy(rec + kValuesAt, file.data() + valuesAt + r * m_dimension, m_dimension);
    }

    // At most half full, so that unknown words, the common case for names and numbers, stop
    // after a probe or two.
    m_slots.resize(std::bit_ceil(m_rowCount * 2));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t r = 0; r < m_rowCount; ++r) {
        const std::string_view word = wordAt(r);
        // Lookups fold the word first, so a word stored in any other form could never be found.
        const bool lowerAscii = std::all_of(word.begin(), word.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z');
        });
        if (!lowerAscii && unicode::caseFolded(word) != word) {
            malformed("the word \"" + std::string(word) + "\" is not in folded case");
        }
        const std::vector<unsigned char> key = padded(word);
        if (findPadded(key.data(), word.size()) >= 0) {
            malformed("the word \"" + std::string(word) + "\" appears twice");
        }
        const std::uint64_t h = hashPadded(key.data(), word.size());
        std::size_t slot = std::size_t(h) & mask;
        while (m_slots[slot].row != 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = {std::uint32_t(h >> 32), std::uint32_t(r + 1)};
    }
}

const WordTable& WordTable::embedded() {
    static const WordTable table(embeddedWordTable());
    return table;
}

std::string_view WordTable::wordAt(std::size_t row) const {
    const std::size_t begin = row == 0 ? 0 : m_ends[row - 1];
    return std::string_view(m_text).substr(begin, m_ends[row] - begin);
}

std::ptrdiff_t WordTable::findPadded(const unsigned char* key, std::size_t length) const {
    if (length == 0 || length > m_longestWord) {
        return -1;
    }
    const std::uint64_t h = hashPadded(key, length);
    const std::uint32_t tag = std::uint32_t(h >> 32);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::size_t(h) & mask;; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        if (s.row == 0) {
            return -1;
        }
        if (s.tag != tag) {
            continue;
        }
        const unsigned char* rec = record(s.row - 1);
        std::uint32_t recordLength;
        std::memcpy(&recordLength, rec + kLengthAt, 4);
        // Both keys are zero-padded, so the inline part compares as whole words.
        static_assert(kInlineKey == 20);
        std::uint32_t keyTail;
        std::uint32_t recordTail;
        std::memcpy(&keyTail, key + 16, 4);
        std::memcpy(&recordTail, rec + kKeyAt + 16, 4);
        if (recordLength == length && load64(key) == load64(rec + kKeyAt) &&
            load64(key + 8) == load64(rec + kKeyAt + 8) && keyTail == recordTail &&
            (length <= kInlineKey || std::memcmp(key, wordAt(s.row - 1).data(), length) == 0)) {
            return std::ptrdiff_t(s.row - 1);
        }
    }
}

std::ptrdiff_t WordTable::find(std::string_view word) const {
    // ASCII words, nearly all of them, fold by setting one bit of each capital letter; anything
    // else goes through Unicode's full case folding (which also turns ligatures such as "ﬁ",
    // common in text taken from PDF files, into their letters).
    if (word.size() <= kStackKeyBytes) {
        alignas(8) unsigned char key[kStackKeyBytes + 8] = {};
        unsigned char high = 0;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(word[i]);
            high |= c;
            key[i] = c | (unsigned(c - 'A') < 26u ? 0x20 : 0);
        }
        if (high < 0x80) {
            return findPadded(key, word.size());
        }
    } else if (word.size() > 4 * m_longestWord) {
        // Folding can shorten a word (a ligature) but not by that much.
        return -1;
    }
    const std::string folded = unicode::caseFolded(word);
    return findPadded(padded(folded).data(), folded.size());
}

bool WordTable::accumulate(std::string_view word, std::span<double> sum) const {
    if (sum.size() < m_dimension) {
        throw std::invalid_argument("The sum is shorter than the word table's dimension.");
    }
    const std::ptrdiff_t row = find(word);
    if (row < 0) {
        return false;
    }
    const unsigned char* rec = record(std::size_t(row));
    float scale;
    std::memcpy(&scale, rec + kScaleAt, 4);
    const auto* values = reinterpret_cast<const std::int8_t*>(rec + kValuesAt);
    double* out = sum.data();
    // Each product of an int8 and a float is exact in a double, so the sum does not depend on
    // how the compiler vectorises this loop.
    const double s = scale;
    for (std::size_t i = 0; i < m_dimension; ++i) {
        out[i] += s * double(values[i]);
    }
    return true;
}

std::vector<double> WordTable::vectorFor(std::string_view word) const {
    std::vector<double> row(m_dimension, 0.0);
    if (!accumulate(word, row)) {
        return {};
    }
    return row;
}

} // namespace kestrova

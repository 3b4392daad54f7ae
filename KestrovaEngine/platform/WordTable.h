// The platform's English word embedding: 100-dimensional word vectors, one int8 row with one
// scale per word, found by the word's case-folded spelling. The build makes the table from a
// word vector package (tools/wordtable/) and links it into the engine.
// Thread rules: immutable once built; every member may be called from any thread at once.
#pragma once

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/NaturalLanguage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A table file that cannot be read.
class WordTableError final : public ValueError {
public:
    using ValueError::ValueError;
};

// The file layout, all integers and floats little-endian:
//   "KWT1"; uint32 row count n; uint32 dimension d; uint32 text bytes t;
//   uint32 end[n]: where each word's UTF-8 spelling ends in the text;
//   the text (t bytes, the words one after the other, no separators);
//   float32 scale[n]; int8 value[n * d], row after row.
// A row's vector is value * scale, entry by entry.
class WordTable final : public WordEmbedding {
public:
    // Reads a table file; the bytes may go away afterwards. Throws WordTableError when the file
    // is truncated, has the wrong layout or holds a word twice.
    explicit WordTable(std::span<const unsigned char> file);
    WordTable(const WordTable&) = delete;
    WordTable& operator=(const WordTable&) = delete;

    // The table linked into the engine, read on first use and kept for the process.
    static const WordTable& embedded();

    std::size_t dimension() const override { return m_dimension; }
    std::size_t rowCount() const { return m_rowCount; }

    // Looks the word up by its case-folded spelling (so "Rent", "RENT" and "rent" are one word)
    // and adds the row's dimension() entries to the first dimension() entries of `sum`.
    // Answers false, and leaves `sum` alone, for a word the table does not hold. Throws
    // std::invalid_argument when `sum` is shorter than dimension().
    bool accumulate(std::string_view word, std::span<double> sum) const override;

    // The row of the word as accumulate() would add it, or an empty vector.
    std::vector<double> vectorFor(std::string_view word) const;

private:
    struct Slot {
        std::uint32_t tag = 0; // the upper half of the key's hash
        std::uint32_t row = 0; // the row plus one; 0 marks an empty slot
    };
    struct AlignedFree {
        void operator()(unsigned char* p) const;
    };

    // The row of a folded key held in `key`, which is zero after `length` up to a multiple of
    // eight bytes and for at least kInlineKey bytes; -1 when unknown.
    std::ptrdiff_t findPadded(const unsigned char* key, std::size_t length) const;
    // The row of a word as given, folding its case first; -1 when unknown.
    std::ptrdiff_t find(std::string_view word) const;
    std::string_view wordAt(std::size_t row) const;
    const unsigned char* record(std::size_t row) const { return m_records.get() + row * m_stride; }

    std::size_t m_dimension = 0;
    std::size_t m_rowCount = 0;
    std::size_t m_longestWord = 0;
    // Everything a lookup of a row touches, in one record of whole cache lines: the scale
    // (float), the word's length (uint32), its first kInlineKey bytes zero-padded, the values.
    std::size_t m_stride = 0;
    std::unique_ptr<unsigned char[], AlignedFree> m_records;
    // All words one after the other, for the rare word longer than the record holds.
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
    std::vector<Slot> m_slots; // open addressing, linear probing; size a power of two
};

} // namespace kestrova

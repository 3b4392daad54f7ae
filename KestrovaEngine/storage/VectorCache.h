// The vectors that one shape of vector search reads (the same filters and bound values), kept
// between searches in the order the search statement returned them, so that a repeated search
// scores contiguous memory instead of reading every blob again. An entry is valid only for the
// database state it was read from: any write, rollback or cascade on the connection and any
// commit by another connection drops every entry. Memory is bounded; the least recently used
// entries go first.
// Thread rules: not thread-safe; the store uses it only while it holds the database's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/storage/DatabaseVersion.h"

namespace kestrova {

// The candidate rows of one search, in row order: each row's rowid, its vector (a slice of
// `values`) and the vector's sum of squares.
struct VectorCandidates {
    std::vector<std::int64_t> rowids;
    std::vector<std::uint32_t> lengths;
    std::vector<std::size_t> offsets;
    std::vector<float> sumsOfSquares;
    std::vector<float> values;

    void add(std::int64_t rowid, const float* vector, std::size_t length, float sumOfSquares);
    // Empties the lists and keeps their memory.
    void clear();
    std::size_t size() const { return rowids.size(); }
    // The memory held, reserved capacity included.
    std::size_t bytes() const;
};

class VectorCache final {
public:
    // What a search depends on: its filters exactly as bound.
    struct Key {
        std::optional<std::string> embeddingModel;
        std::optional<std::string> matterId;
        std::vector<std::string> documentIds;
        bool operator==(const Key&) const = default;
    };
    explicit VectorCache(std::size_t maximumBytes) : m_maximumBytes(maximumBytes) {}

    bool enabled() const { return m_maximumBytes > 0; }
    std::size_t maximumBytes() const { return m_maximumBytes; }
    // The entry for `key`, or null; drops every entry first when `version` has moved on.
    std::shared_ptr<const VectorCandidates> find(const Key& key, const DatabaseVersion& version);
    // An empty list to fill: the memory of a dropped entry when there is one, so that reading
    // the vectors again after a write needs no fresh allocation.
    std::shared_ptr<VectorCandidates> takeBuffer();
    // Keeps an entry read at `version`, when it fits the bound.
    void store(Key key, const DatabaseVersion& version, std::shared_ptr<VectorCandidates> entry);
    // Keeps the entries across a write that cannot change what a vector search reads.
    void advance(const DatabaseVersion& before, const DatabaseVersion& now) {
        m_version.advance(before, now);
    }
    void clear();

private:
    struct Entry {
        Key key;
        std::shared_ptr<VectorCandidates> candidates;
    };
    std::size_t m_maximumBytes;
    std::shared_ptr<VectorCandidates> m_spare; // the largest dropped entry, at most the bound
    std::size_t m_bytes = 0;
    DerivedVersion m_version;
    std::list<Entry> m_entries; // most recently used first
};

} // namespace kestrova

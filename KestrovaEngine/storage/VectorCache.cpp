/*
 * Holds the candidate vectors of recent searches in a list ordered by last use, tied to one
 * database version and to a byte limit. A search calls find first; after a miss it fills the
 * buffer from takeBuffer and hands it to store. A version change empties the list through clear,
 * which keeps one dropped buffer for the next takeBuffer.
 */
#include "KestrovaEngine/storage/VectorCache.h"

namespace kestrova {

void VectorCandidates::add(std::int64_t rowid, const float* vector, std::size_t length,
                           float sumOfSquares) {
    rowids.push_back(rowid);
    lengths.push_back(static_cast<std::uint32_t>(length));
    // Taken before the insert below, so it is where this vector starts: lengths 3 and then 2 give
    // offsets 0 and 3.
    offsets.push_back(values.size());
    sumsOfSquares.push_back(sumOfSquares);
    values.insert(values.end(), vector, vector + length);
}

void VectorCandidates::clear() {
    rowids.clear();
    lengths.clear();
    offsets.clear();
    sumsOfSquares.clear();
    values.clear();
}

std::size_t VectorCandidates::bytes() const {
    return rowids.capacity() * sizeof(std::int64_t) + lengths.capacity() * sizeof(std::uint32_t) +
           offsets.capacity() * sizeof(std::size_t) + sumsOfSquares.capacity() * sizeof(float) +
           values.capacity() * sizeof(float);
}

std::shared_ptr<const VectorCandidates> VectorCache::find(const Key& key,
                                                          const DatabaseVersion& version) {
    if (!m_version.isCurrent(version)) {
        clear();
        m_version.set(version);
        return nullptr;
    }
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            // splice relinks the node without copying the entry, and front() is then the entry
            // just found.
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().candidates;
        }
    }
    return nullptr;
}

std::shared_ptr<VectorCandidates> VectorCache::takeBuffer() {
    if (!m_spare) {
        return std::make_shared<VectorCandidates>();
    }
    std::shared_ptr<VectorCandidates> buffer = std::move(m_spare);
    buffer->clear();
    return buffer;
}

void VectorCache::store(Key key, const DatabaseVersion& version,
                        std::shared_ptr<VectorCandidates> entry) {
    if (!m_version.isCurrent(version)) {
        clear();
        m_version.set(version);
    }
    const std::size_t bytes = entry->bytes();
    if (bytes > m_maximumBytes) {
        return;
    }
    // With a limit of 100, entries of 50 and 40 (the older) and a new one of 30, the 40 goes and
    // 80 remain. Sizes are measured again on eviction, so an entry must not grow once stored.
    while (!m_entries.empty() && m_bytes + bytes > m_maximumBytes) {
        m_bytes -= m_entries.back().candidates->bytes();
        m_entries.pop_back();
    }
    m_bytes += bytes;
    m_entries.push_front(Entry{std::move(key), std::move(entry)});
}

void VectorCache::clear() {
    for (Entry& entry : m_entries) {
        // Only the cache holds an entry between searches; its memory serves the next fill.
        if (entry.candidates.use_count() == 1 &&
            (!m_spare || entry.candidates->bytes() > m_spare->bytes())) {
            m_spare = std::move(entry.candidates);
        }
    }
    m_entries.clear();
    m_bytes = 0;
}

} // namespace kestrova

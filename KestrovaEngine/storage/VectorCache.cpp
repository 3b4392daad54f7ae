#include "KestrovaEngine/storage/VectorCache.h"

namespace kestrova {

void VectorCandidates::add(std::int64_t rowid, const float* vector, std::size_t length,
                           float sumOfSquares) {
    rowids.push_back(rowid);
    lengths.push_back(static_cast<std::uint32_t>(length));
    offsets.push_back(values.size());
    sumsOfSquares.push_back(sumOfSquares);
    values.insert(values.end(), vector, vector + length);
}

std::size_t VectorCandidates::bytes() const {
    return rowids.size() * (sizeof(std::int64_t) + sizeof(std::uint32_t) + sizeof(std::size_t) +
                            sizeof(float)) +
           values.size() * sizeof(float);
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
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().candidates;
        }
    }
    return nullptr;
}

void VectorCache::store(Key key, const DatabaseVersion& version,
                        std::shared_ptr<const VectorCandidates> entry) {
    if (!m_version.isCurrent(version)) {
        clear();
        m_version.set(version);
    }
    const std::size_t bytes = entry->bytes();
    if (bytes > m_maximumBytes) {
        return;
    }
    while (!m_entries.empty() && m_bytes + bytes > m_maximumBytes) {
        m_bytes -= m_entries.back().candidates->bytes();
        m_entries.pop_back();
    }
    m_bytes += bytes;
    m_entries.push_front(Entry{std::move(key), std::move(entry)});
}

void VectorCache::clear() {
    m_entries.clear();
    m_bytes = 0;
}

} // namespace kestrova

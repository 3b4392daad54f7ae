/*
 * Ties the counts to one database version: a lookup or store under a version that is not current
 * empties the map before anything is returned or added.
 */
#include "KestrovaEngine/storage/FullTextTermCache.h"

namespace kestrova {

std::optional<std::int64_t> FullTextTermCache::find(const std::string& phrase,
                                                    const DatabaseVersion& version) {
    if (!m_version.isCurrent(version)) {
        clear();
        return std::nullopt;
    }
    const auto found = m_rows.find(phrase);
    if (found == m_rows.end()) {
        return std::nullopt;
    }
    return found->second;
}

void FullTextTermCache::store(const std::string& phrase, std::int64_t rows,
                              const DatabaseVersion& version) {
    if (!m_version.isCurrent(version)) {
        clear();
        // Set after clear(), which invalidates the version too.
        m_version.set(version);
    }
    // At the limit the whole map goes, even when `phrase` is already in it.
    if (m_rows.size() >= maximumEntries) {
        m_rows.clear();
    }
    m_rows[phrase] = rows;
}

void FullTextTermCache::clear() {
    m_rows.clear();
    m_version.invalidate();
}

} // namespace kestrova

// Masks the personal data of every text of one request with numbered placeholders
// ("[PERSON_1]"): the same unmasked text gets the same placeholder throughout the session, and
// the session keeps the map that restores the answer.
// Thread rules: a value used by one task at a time; no lock. The fixed patterns it uses are
// compiled once per process and shared read-only; the detectors are shared immutable objects.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "KestrovaEngine/retrieval/PIICategory.h"
#include "KestrovaEngine/retrieval/PIIEntityDetector.h"

namespace kestrova {

// Placeholder to the unmasked text it stands for.
using PlaceholderMap = std::unordered_map<std::string, std::string>;

class PIIRedactionSession {
public:
    // "Sensitive entities in user messages and excerpts have been replaced with ..."
    static const std::string systemInstructionNote;

    // A session over this platform's detectors.
    PIIRedactionSession();
    // A session over the given detectors (tests pass fakes).
    explicit PIIRedactionSession(std::shared_ptr<const PIIDetectors> detectors);

    // The text with every accepted span replaced by its placeholder; numbering continues across
    // calls. Placeholders already in the text are left alone and, unless this session gave
    // them out, never given out by it. A text with nothing to mask comes back unchanged, and
    // the session keeps no trace of it beyond the foreign placeholders it held.
    std::string redact(std::string_view text);
    // The text with this session's placeholders replaced by their unmasked texts.
    std::string restore(std::string_view text) const;

    int totalRedactedCount() const;
    const PlaceholderMap& reverseMap() const { return m_reverseMap; }
    const std::map<PIICategory, int>& countsByCategory() const { return m_countsByCategory; }

    // Replaces every placeholder of the map in the text by its unmasked text; placeholders the
    // map does not hold stay. Shared with the stream restorer.
    static std::string restorePlaceholders(std::string_view text, const PlaceholderMap& reverseMap);

private:
    std::string placeholder(const std::string& unmasked, PIICategory category);

    std::shared_ptr<const PIIDetectors> m_detectors;
    std::unordered_map<std::string, std::string> m_forwardMap; // "CATEGORY|normalised text"
    std::map<PIICategory, int> m_categoryCounters;
    std::set<std::string> m_reservedPlaceholders;
    PlaceholderMap m_reverseMap;
    std::map<PIICategory, int> m_countsByCategory;
};

} // namespace kestrova

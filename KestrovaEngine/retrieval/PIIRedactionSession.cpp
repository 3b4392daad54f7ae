#include "KestrovaEngine/retrieval/PIIRedactionSession.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "KestrovaEngine/platform/Regex.h"

namespace kestrova {
namespace {

using unicode::Utf16Range;

const Regex& placeholderRegex() {
    static const Regex regex(u"\\[[A-Z]+_\\d+\\]");
    return regex;
}

// Provider API keys: "sk-" keys (optionally "sk-proj-" or "sk-ant-"), GitHub "ghp_" tokens,
// AWS "AKIA" access key ids and Google "AIza" keys.
const Regex& secretRegex() {
    static const Regex regex(u"\\b(?:sk-(?:proj-|ant-)?[A-Za-z0-9_-]{20,}|ghp_[A-Za-z0-9]{20,}"
                             u"|AKIA[A-Z0-9]{16}|AIza[A-Za-z0-9_-]{30,})\\b");
    return regex;
}

const Regex& ssnRegex() {
    static const Regex regex(u"\\b\\d{3}-\\d{2}-\\d{4}\\b");
    return regex;
}

const Regex& emailRegex() {
    static const Regex regex(u"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}");
    return regex;
}

const Regex& ipRegex() {
    static const Regex regex(u"\\b(?:25[0-5]|2[0-4]\\d|[01]?\\d\\d?)"
                             u"(?:\\.(?:25[0-5]|2[0-4]\\d|[01]?\\d\\d?)){3}\\b");
    return regex;
}

const Regex& cardRegex() {
    static const Regex regex(u"(?<![0-9-])\\d(?:[ -]?\\d){12,18}(?![0-9-])");
    return regex;
}

struct Match {
    Utf16Range range;
    PIICategory category;
    int priority;
};

bool isValidLuhnCard(std::u16string_view candidate) {
    if (candidate.find(u' ') != std::u16string_view::npos &&
        candidate.find(u'-') != std::u16string_view::npos) {
        return false;
    }
    std::vector<int> digits;
    for (char16_t c : candidate) {
        if (c >= u'0' && c <= u'9') {
            digits.push_back(c - u'0');
        }
    }
    if (digits.size() < 13 || digits.size() > 19 ||
        std::all_of(digits.begin(), digits.end(), [](int d) { return d == 0; })) {
        return false;
    }
    int sum = 0;
    std::size_t position = 1;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++position) {
        int d = *it;
        if (position % 2 == 0) {
            d *= 2;
            if (d > 9) {
                d -= 9;
            }
        }
        sum += d;
    }
    return sum % 10 == 0;
}

std::u16string_view slice(std::u16string_view text, Utf16Range range) {
    return text.substr(range.location, range.length);
}

// Disjoint ranges keyed by location, for logarithmic overlap tests over long texts.
class DisjointRanges {
public:
    bool intersects(Utf16Range range) const {
        if (range.length == 0 || m_ends.empty()) {
            return false;
        }
        auto it = m_ends.lower_bound(range.end());
        if (it == m_ends.begin()) {
            return false;
        }
        --it; // the last range starting before range.end()
        return it->second > range.location;
    }
    void insert(Utf16Range range) { m_ends.emplace(range.location, range.end()); }

private:
    std::map<std::size_t, std::size_t> m_ends;
};

std::string normalizedWhitespace(std::string_view text) {
    std::string out;
    for (const std::string& word : unicode::words(text)) {
        if (!out.empty()) {
            out += ' ';
        }
        out += word;
    }
    return out;
}

// The end (after "]") of an ASCII placeholder "[A-Z]+_[0-9]+]" that starts at `open`.
std::optional<std::size_t> placeholderEnd(std::string_view text, std::size_t open) {
    std::size_t i = open + 1;
    std::size_t letters = i;
    while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z') {
        ++i;
    }
    if (i == letters || i >= text.size() || text[i] != '_') {
        return std::nullopt;
    }
    std::size_t digits = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    if (i == digits || i >= text.size() || text[i] != ']') {
        return std::nullopt;
    }
    return i + 1;
}

bool isOnlyNumbers(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!unicode::isNumber(unicode::decodeNext(text, i))) {
            return false;
        }
    }
    return true;
}

} // namespace

const std::string PIIRedactionSession::systemInstructionNote =
    "Sensitive entities in user messages and excerpts have been replaced with bracketed "
    "placeholders (e.g., [PERSON_1], [ORG_1], [EMAIL_1]). Preserve those exact bracketed "
    "placeholders verbatim in your answer.";

PIIRedactionSession::PIIRedactionSession() : m_detectors(PIIDetectors::platform()) {
}

PIIRedactionSession::PIIRedactionSession(std::shared_ptr<const PIIDetectors> detectors)
    : m_detectors(std::move(detectors)) {
}

int PIIRedactionSession::totalRedactedCount() const {
    int total = 0;
    for (const auto& [category, count] : m_countsByCategory) {
        total += count;
    }
    return total;
}

std::string PIIRedactionSession::redact(std::string_view text) {
    if (text.empty()) {
        return std::string(text);
    }
    std::u16string u = unicode::toUtf16(text);
    std::string utf8 = unicode::toUtf8(u);

    DisjointRanges protectedRanges;
    for (const Regex::Match& m : placeholderRegex().allMatches(u)) {
        protectedRanges.insert(m.range);
        std::string found = unicode::toUtf8(slice(u, m.range));
        if (!m_reverseMap.contains(found)) {
            m_reservedPlaceholders.insert(std::move(found));
        }
    }

    std::vector<Match> matches;
    auto collect = [&](const Regex& regex, PIICategory category) {
        regex.forEachMatch(u, [&](const Regex::Match& m) {
            matches.push_back({m.range, category, priority(category)});
            return true;
        });
    };
    collect(secretRegex(), PIICategory::secret);
    collect(ssnRegex(), PIICategory::ssn);
    collect(emailRegex(), PIICategory::email);
    collect(ipRegex(), PIICategory::ip);
    cardRegex().forEachMatch(u, [&](const Regex::Match& m) {
        if (isValidLuhnCard(slice(u, m.range))) {
            matches.push_back({m.range, PIICategory::card, priority(PIICategory::card)});
        }
        return true;
    });

    PIIText both{utf8, u};
    if (m_detectors) {
        for (const auto& detector : m_detectors->dataDetectors) {
            if (!detector) {
                continue;
            }
            for (const PIIEntity& entity : detector->detect(both)) {
                if (entity.kind == PIIEntityKind::postalAddress) {
                    matches.push_back({entity.range, PIICategory::address, 80});
                } else if (entity.kind == PIIEntityKind::phoneNumber) {
                    matches.push_back({entity.range, PIICategory::phone, 80});
                }
            }
        }
        if (m_detectors->nameTagger) {
            for (const PIIEntity& entity : m_detectors->nameTagger->detect(both)) {
                std::optional<PIICategory> category;
                if (entity.kind == PIIEntityKind::personalName) {
                    category = PIICategory::person;
                } else if (entity.kind == PIIEntityKind::organizationName) {
                    category = PIICategory::organization;
                }
                if (!category || entity.range.end() > u.size()) {
                    continue;
                }
                std::string trimmed = unicode::trim(unicode::toUtf8(slice(u, entity.range)));
                if (unicode::graphemeCount(trimmed) < 2 || isOnlyNumbers(trimmed)) {
                    continue;
                }
                matches.push_back({entity.range, *category, 50});
            }
        }
    }

    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.priority != b.priority) {
            return a.priority > b.priority;
        }
        if (a.range.location != b.range.location) {
            return a.range.location < b.range.location;
        }
        if (a.range.length != b.range.length) {
            return a.range.length > b.range.length;
        }
        return rawValue(a.category) < rawValue(b.category);
    });

    struct Accepted {
        Utf16Range range;
        PIICategory category;
        std::string trimmed;
    };
    std::vector<Accepted> accepted;
    DisjointRanges taken;
    for (const Match& m : matches) {
        if (m.range.length == 0 || m.range.end() > u.size() ||
            protectedRanges.intersects(m.range) || taken.intersects(m.range)) {
            continue;
        }
        std::string trimmed = unicode::trim(unicode::toUtf8(slice(u, m.range)));
        if (trimmed.empty()) {
            continue;
        }
        taken.insert(m.range);
        accepted.push_back({m.range, m.category, std::move(trimmed)});
    }
    if (accepted.empty()) {
        return std::string(text);
    }

    std::sort(accepted.begin(), accepted.end(), [](const Accepted& a, const Accepted& b) {
        return a.range.location < b.range.location;
    });
    std::u16string out;
    out.reserve(u.size());
    std::size_t cursor = 0;
    for (const Accepted& a : accepted) {
        out.append(u, cursor, a.range.location - cursor);
        out += unicode::toUtf16(placeholder(a.trimmed, a.category));
        cursor = a.range.end();
    }
    out.append(u, cursor, std::u16string::npos);
    return unicode::toUtf8(out);
}

std::string PIIRedactionSession::placeholder(const std::string& unmasked, PIICategory category) {
    std::string raw(rawValue(category));
    std::string forwardKey = raw + "|" + normalizedWhitespace(unmasked);
    ++m_countsByCategory[category];
    if (auto it = m_forwardMap.find(forwardKey); it != m_forwardMap.end()) {
        return it->second;
    }
    int number = m_categoryCounters[category];
    std::string candidate;
    do {
        ++number;
        candidate = "[" + raw + "_" + std::to_string(number) + "]";
    } while (m_reverseMap.contains(candidate) || m_reservedPlaceholders.contains(candidate));
    m_categoryCounters[category] = number;
    m_forwardMap.emplace(std::move(forwardKey), candidate);
    m_reverseMap.emplace(candidate, unmasked);
    return candidate;
}

std::string PIIRedactionSession::restore(std::string_view text) const {
    return restorePlaceholders(text, m_reverseMap);
}

std::string PIIRedactionSession::restorePlaceholders(std::string_view text,
                                                     const PlaceholderMap& reverseMap) {
    if (text.empty() || reverseMap.empty()) {
        return std::string(text);
    }
    // Scanned on the bytes: the placeholders this system gives out are ASCII, and a stream
    // piece that ends inside a multi-byte character must pass through untouched.
    std::string out;
    out.reserve(text.size());
    std::size_t cursor = 0;
    std::size_t open = text.find('[');
    while (open != std::string_view::npos) {
        std::optional<std::size_t> close = placeholderEnd(text, open);
        if (close) {
            auto it = reverseMap.find(std::string(text.substr(open, *close - open)));
            if (it != reverseMap.end()) {
                out.append(text, cursor, open - cursor);
                out += it->second;
                cursor = *close;
            }
        }
        open = text.find('[', close.value_or(open + 1));
    }
    out.append(text, cursor);
    return out;
}

} // namespace kestrova

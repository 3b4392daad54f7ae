#include "KestrovaEngine/retrieval/PhoneNumberDetector.h"

#include <algorithm>
#include <limits>
#include <string>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

namespace kestrova {
namespace {

using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;
using i18n::phonenumbers::PhoneNumberUtil;

// The matcher copies the rest of its text for every candidate it looks at, so one call over a
// long text costs time in the square of its length. It is therefore run over lines, and long
// lines over windows that overlap by more than any telephone number is long.
constexpr std::size_t windowBytes = 4096;
constexpr std::size_t overlapBytes = 256;

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// A cut at or before `limit` (but after `floor`): after white space where there is some, else at
// the start of a UTF-8 character.
std::size_t cutBefore(std::string_view text, std::size_t floor, std::size_t limit) {
    for (std::size_t p = limit; p > floor; --p) {
        if (isAsciiSpace(text[p - 1])) {
            return p;
        }
    }
    std::size_t p = limit;
    while (p > floor + 1 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) {
        --p;
    }
    return p;
}

bool mayHoldDigits(std::string_view segment) {
    return std::any_of(segment.begin(), segment.end(), [](char c) {
        return (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
    });
}

struct ByteMatch {
    std::size_t start;
    std::size_t end;
};

// Matches whose start lies in [keepFrom, keepTo) of the whole text, from one window.
void matchWindow(std::string_view text, std::size_t from, std::size_t to, std::size_t keepFrom,
                 std::size_t keepTo, std::vector<ByteMatch>& out) {
    std::string_view window = text.substr(from, to - from);
    if (!mayHoldDigits(window)) {
        return;
    }
    PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), std::string(window), "US",
                               PhoneNumberMatcher::POSSIBLE, std::numeric_limits<int>::max());
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        std::size_t start = from + static_cast<std::size_t>(match.start());
        std::size_t end = start + match.raw_string().size();
        if (start >= keepFrom && start < keepTo && end <= to) {
            out.push_back({start, end});
        }
    }
}

} // namespace

std::vector<PIIEntity> PhoneNumberDetector::detect(const PIIText& text) const {
    const std::string_view utf8 = text.utf8;
    std::vector<ByteMatch> matches;
    std::size_t lineStart = 0;
    while (lineStart < utf8.size()) {
        std::size_t lineEnd = std::min(utf8.find('\n', lineStart), utf8.size());
        std::size_t from = lineStart;
        while (from < lineEnd) {
            if (lineEnd - from <= windowBytes) {
                matchWindow(utf8, from, lineEnd, from, lineEnd, matches);
                break;
            }
            std::size_t to = cutBefore(utf8, from + overlapBytes, from + windowBytes);
            std::size_t next = cutBefore(utf8, from, to - overlapBytes);
            // Keep what starts before the next window; that window finds the rest whole.
            matchWindow(utf8, from, to, from, next, matches);
            from = next;
        }
        lineStart = lineEnd + 1;
    }

    // Byte offsets to UTF-16 code units, counting forward from the previous match.
    std::vector<PIIEntity> found;
    std::size_t byte = 0;
    std::size_t unit = 0;
    auto unitAt = [&](std::size_t target) {
        unit += unicode::utf16Length(utf8.substr(byte, target - byte));
        byte = target;
        return unit;
    };
    std::size_t lastEnd = 0;
    for (const ByteMatch& m : matches) {
        if (m.start < lastEnd) {
            continue; // a second reading of a number that straddles two windows
        }
        lastEnd = m.end;
        std::size_t location = unitAt(m.start);
        std::size_t end = unitAt(m.end);
        found.push_back({{location, end - location}, PIIEntityKind::phoneNumber});
    }
    return found;
}

} // namespace kestrova

#include "KestrovaEngine/retrieval/PhoneNumberDetector.h"

#include <limits>
#include <string>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

namespace kestrova {

std::vector<PIIEntity> PhoneNumberDetector::detect(const PIIText& text) const {
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;

    std::vector<PIIEntity> found;
    if (text.utf8.empty()) {
        return found;
    }
    PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), std::string(text.utf8), "US",
                               PhoneNumberMatcher::POSSIBLE, std::numeric_limits<int>::max());
    // The matcher reports UTF-8 byte offsets, in increasing order; they are mapped to UTF-16
    // code units by counting forward from the previous match.
    std::size_t byte = 0;
    std::size_t unit = 0;
    auto unitAt = [&](std::size_t target) {
        if (target < byte) {
            byte = 0;
            unit = 0;
        }
        unit += unicode::utf16Length(text.utf8.substr(byte, target - byte));
        byte = target;
        return unit;
    };
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        auto start = static_cast<std::size_t>(match.start());
        std::size_t end = start + match.raw_string().size();
        if (end > text.utf8.size()) {
            continue;
        }
        std::size_t location = unitAt(start);
        std::size_t endUnit = unitAt(end);
        found.push_back({{location, endUnit - location}, PIIEntityKind::phoneNumber});
    }
    return found;
}

} // namespace kestrova

#include "KestrovaEngine/retrieval/PostalAddressDetector.h"

#include <string>

#include "KestrovaEngine/platform/Regex.h"

namespace kestrova {
namespace {

std::u16string addressPattern() {
    const std::u16string space = u"[ \\t]+";
    const std::u16string direction = u"(?:N|S|E|W|NE|NW|SE|SW|North|South|East|West)\\.?";
    const std::u16string suffix =
        u"(?i:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Place|Pl"
        u"|Way|Parkway|Pkwy|Circle|Cir|Terrace|Ter|Highway|Hwy|Square|Sq|Trail|Trl|Alley|Plaza"
        u"|Plz|Loop|Row|Pike|Expressway|Expy|Freeway|Fwy|Center|Ctr)\\b\\.?";
    const std::u16string nameWord = u"(?:\\p{Lu}[\\p{L}'\u2019-]*\\.?|\\d{1,4}(?:st|nd|rd|th))";
    const std::u16string unit =
        u"(?:,?" + space +
        u"(?i:Suite|Ste|Apt|Apartment|Unit|Floor|Fl|Room|Rm|Building|Bldg)\\.?[ \\t]*#?[ \\t]*"
        u"[A-Za-z0-9-]+\\b|,?[ \\t]*#[ \\t]*[A-Za-z0-9-]+\\b)";
    const std::u16string street = u"\\b\\d{1,6}(?:-\\d{1,4})?[A-Za-z]?(?:" + space + direction +
                                  u")?(?:" + space + nameWord + u"){1,4}?" + space + suffix +
                                  u"(?:" + space + direction + u"\\b)?" + unit + u"?";
    const std::u16string poBox =
        u"\\b(?i:P\\.?[ \\t]?O\\.?[ \\t]*Box|Post[ \\t]+Office[ \\t]+Box)" + space + u"\\d{1,6}\\b";
    const std::u16string state =
        u"(?:AL|AK|AZ|AR|CA|CO|CT|DE|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV"
        u"|NH|NJ|NM|NY|NC|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY|DC|PR|GU|VI"
        u"|Alabama|Alaska|Arizona|Arkansas|California|Colorado|Connecticut|Delaware|Florida"
        u"|Georgia|Hawaii|Idaho|Illinois|Indiana|Iowa|Kansas|Kentucky|Louisiana|Maine|Maryland"
        u"|Massachusetts|Michigan|Minnesota|Mississippi|Missouri|Montana|Nebraska|Nevada"
        u"|New[ \\t]+Hampshire|New[ \\t]+Jersey|New[ \\t]+Mexico|New[ \\t]+York"
        u"|North[ \\t]+Carolina|North[ \\t]+Dakota|Ohio|Oklahoma|Oregon|Pennsylvania"
        u"|Rhode[ \\t]+Island|South[ \\t]+Carolina|South[ \\t]+Dakota|Tennessee|Texas|Utah"
        u"|Vermont|Virginia|Washington|West[ \\t]+Virginia|Wisconsin|Wyoming"
        u"|District[ \\t]+of[ \\t]+Columbia)\\b";
    const std::u16string zip = u"\\d{5}(?:-\\d{4})?\\b";
    const std::u16string cityWord = u"\\p{Lu}[\\p{L}.'\u2019-]*";
    const std::u16string cityLine = u"(?:(?:,[ \\t]*|[ \\t]*\\r?\\n[ \\t]*|[ \\t]+)" + cityWord +
                                    u"(?:" + space + cityWord + u"){0,3},[ \\t]*" + state + u"(?:" +
                                    space + zip + u")?|,?" + space + zip + u")";
    return u"(?:" + street + u"|" + poBox + u")" + cityLine + u"?";
}

const Regex& addressRegex() {
    static const Regex regex(addressPattern());
    return regex;
}

} // namespace

std::vector<PIIEntity> PostalAddressDetector::detect(const PIIText& text) const {
    std::vector<PIIEntity> found;
    addressRegex().forEachMatch(text.utf16, [&](const Regex::Match& m) {
        found.push_back({m.range, PIIEntityKind::postalAddress});
        return true;
    });
    return found;
}

} // namespace kestrova

// Finds United States postal addresses in running text, the kind contracts and letters carry:
//   - a street line: house number (optionally with a letter or a range, "221B", "10-12"), an
//     optional direction, one to four capitalised street-name words or ordinals ("5th") and a
//     street suffix ("Street", "St.", "Avenue", "Ave", "Blvd", "Drive", "Way", "Loop" ...), an
//     optional trailing direction ("NW") and an optional unit ("Suite 200", "Apt. 4B", "#12");
//   - or a post-office box ("P.O. Box 123", "PO Box 9", "Post Office Box 77");
//   - followed, when present, by the city, the state (two-letter code or full name) and the
//     ZIP code (five digits, optionally "-" and four), on the same line after a comma or on the
//     next line; or by a ZIP code alone.
// It misses addresses without a street suffix ("10 Downing" alone), house numbers written as
// words ("One Microsoft Way"), street names in lower case, foreign formats, city lines standing
// alone, and a city without a comma before its state ("Springfield IL").
// Thread rules: immutable; the pattern is compiled once per process and shared read-only.
#pragma once

#include "KestrovaEngine/retrieval/PIIEntityDetector.h"

namespace kestrova {

class PostalAddressDetector final : public PIIEntityDetector {
public:
    std::vector<PIIEntity> detect(const PIIText& text) const override;
};

} // namespace kestrova

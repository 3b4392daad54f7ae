// Finds telephone numbers with libphonenumber's matcher: region "US", at the leniency that
// accepts merely possible numbers, so the 555 numbers people write in documents count too.
// A number written across a line break is not found (the matcher runs line by line).
// Thread rules: immutable; any thread (the library's number utility is a thread-safe singleton).
#pragma once

#include "KestrovaEngine/retrieval/PIIEntityDetector.h"

namespace kestrova {

class PhoneNumberDetector final : public PIIEntityDetector {
public:
    std::vector<PIIEntity> detect(const PIIText& text) const override;
};

} // namespace kestrova

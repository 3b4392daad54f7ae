// The detectors behind masking, each a small interface so that the masking rules can be tested
// with fakes: the data detectors (telephone numbers, postal addresses) and the name tagger
// (personal and organisation names). Each reports ranges in UTF-16 code units and a kind.
// Thread rules: implementations are immutable and shared read-only by all threads.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

enum class PIIEntityKind { phoneNumber, postalAddress, personalName, organizationName };

struct PIIEntity {
    unicode::Utf16Range range;
    PIIEntityKind kind = PIIEntityKind::phoneNumber;
    bool operator==(const PIIEntity&) const = default;
};

// One text in both encodings, the same characters; utf8 is valid UTF-8.
struct PIIText {
    std::string_view utf8;
    std::u16string_view utf16;
};

class PIIEntityDetector {
public:
    virtual ~PIIEntityDetector() = default;
    virtual std::vector<PIIEntity> detect(const PIIText& text) const = 0;
};

// The detectors one masking session uses. A null detector adds nothing.
struct PIIDetectors {
    std::vector<std::shared_ptr<const PIIEntityDetector>> dataDetectors;
    std::shared_ptr<const PIIEntityDetector> nameTagger;

    // This platform's: libphonenumber's matcher, our address detector and our name tagger.
    static std::shared_ptr<const PIIDetectors> platform();
};

} // namespace kestrova

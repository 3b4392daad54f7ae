#include "KestrovaEngine/retrieval/NameTagger.h"
#include "KestrovaEngine/retrieval/PIIEntityDetector.h"
#include "KestrovaEngine/retrieval/PhoneNumberDetector.h"
#include "KestrovaEngine/retrieval/PostalAddressDetector.h"

namespace kestrova {

std::shared_ptr<const PIIDetectors> PIIDetectors::platform() {
    static const std::shared_ptr<const PIIDetectors> detectors = [] {
        auto d = std::make_shared<PIIDetectors>();
        d->dataDetectors = {std::make_shared<PostalAddressDetector>(),
                            std::make_shared<PhoneNumberDetector>()};
        d->nameTagger = std::make_shared<NameTagger>();
        return std::shared_ptr<const PIIDetectors>(std::move(d));
    }();
    return detectors;
}

} // namespace kestrova

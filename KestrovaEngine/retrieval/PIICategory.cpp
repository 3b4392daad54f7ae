#include "KestrovaEngine/retrieval/PIICategory.h"

#include "KestrovaEngine/platform/RawValues.h"

namespace kestrova {

std::string_view rawValue(PIICategory category) {
    switch (category) {
    case PIICategory::person:
        return "PERSON";
    case PIICategory::organization:
        return "ORG";
    case PIICategory::email:
        return "EMAIL";
    case PIICategory::phone:
        return "PHONE";
    case PIICategory::address:
        return "ADDRESS";
    case PIICategory::ssn:
        return "SSN";
    case PIICategory::card:
        return "CARD";
    case PIICategory::secret:
        return "SECRET";
    case PIICategory::ip:
        return "IP";
    }
    return "PERSON";
}

std::optional<PIICategory> piiCategoryFromRawValue(std::string_view raw) {
    return caseWithRawValue(allPIICategories, raw);
}

int priority(PIICategory category) {
    switch (category) {
    case PIICategory::person:
    case PIICategory::organization:
        return 50;
    case PIICategory::email:
        return 90;
    case PIICategory::phone:
    case PIICategory::address:
        return 80;
    case PIICategory::ssn:
    case PIICategory::card:
        return 95;
    case PIICategory::secret:
        return 100;
    case PIICategory::ip:
        return 85;
    }
    return 0;
}

} // namespace kestrova

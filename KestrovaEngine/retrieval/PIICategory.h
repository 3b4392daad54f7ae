// The kinds of personal data that masking replaces; the raw value is the placeholder's word
// ("[PERSON_1]").
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

enum class PIICategory { person, organization, email, phone, address, ssn, card, secret, ip };

// "PERSON", "ORG", "EMAIL", "PHONE", "ADDRESS", "SSN", "CARD", "SECRET", "IP".
std::string_view rawValue(PIICategory category);
std::optional<PIICategory> piiCategoryFromRawValue(std::string_view raw);
// The priority of the rule that finds the category; a higher priority wins an overlap.
int priority(PIICategory category);

inline constexpr std::array<PIICategory, 9> allPIICategories = {
    PIICategory::person, PIICategory::organization, PIICategory::email,
    PIICategory::phone,  PIICategory::address,      PIICategory::ssn,
    PIICategory::card,   PIICategory::secret,       PIICategory::ip};

} // namespace kestrova

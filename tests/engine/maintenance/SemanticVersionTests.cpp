/*
 * Checks which texts SemanticVersion::parse accepts and how the parsed versions compare. Accepted
 * texts are judged through description(), which prints three numeric fields, so "v1.2" must come
 * back as "1.2.0"; refused texts must give an empty result.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/maintenance/SemanticVersion.h"

namespace kestrova {
namespace {

TEST(SemanticVersion, ParsesTheReleaseFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        const char* parsed; // description, or nullptr when the text must fail
    };
    const Case cases[] = {
        {"v1.2", "1.2.0"},
        {"V1.2", "1.2.0"},
        {"1.4.2", "1.4.2"},
        {" \t1.4.2\n", "1.4.2"},
        {"2.0.0-beta.1", "2.0.0"},
        {"2.0.0+45", "2.0.0"},
        {"9223372036854775807.0", "9223372036854775807.0.0"},
        {"3", nullptr},
        {"1.2.3.4", nullptr},
        {"1..3", nullptr},
        {"1.2.", nullptr},
        {"vv1.2", nullptr},
        {"", nullptr},
        {"v", nullptr},
        {"-1.2", nullptr},
        {"1.-2", nullptr},
        {"1.a", nullptr},
        {"1. 2", nullptr},
        {"9223372036854775808.0", nullptr},
    };
    for (const Case& c : cases) {
        auto version = SemanticVersion::parse(c.text);
        if (c.parsed) {
            // Stops the test here on an empty result, because the next line dereferences it.
            ASSERT_TRUE(version) << c.text;
            EXPECT_EQ(version->description(), c.parsed) << c.text;
        } else {
            // The message is evaluated only when the expectation fails, which is when version
            // holds a value to describe.
            EXPECT_FALSE(version) << c.text << " gave " << version->description();
        }
    }
}

TEST(SemanticVersion, OrdersNumericallyFieldByField) {
    // Dereferences unchecked, so pass only texts that parse.
    auto v = [](const char* text) { return *SemanticVersion::parse(text); };
    EXPECT_GT(v("1.10.0"), v("1.9.9"));
    EXPECT_GT(v("2.0.0"), v("1.99.99"));
    EXPECT_LT(v("1.2.3"), v("1.2.4"));
    EXPECT_EQ(v("v1.2"), v("1.2.0"));
    // The suffix after the hyphen takes no part in the comparison.
    EXPECT_EQ(v("2.0.0-beta"), v("2.0.0"));
}

} // namespace
} // namespace kestrova

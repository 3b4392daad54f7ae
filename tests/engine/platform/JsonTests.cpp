/*
 * Checks that the JSON helpers refuse doubtful input instead of converting it: integers must be
 * written as integers and fit 64 bits, numbers must be finite, and base64 must be correctly
 * padded. Failures are expected as JsonError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KestrovaEngine/platform/Json.h"

using namespace kestrova;

TEST(StrictJson, IntegerRules) {
    // The value is compared only when ok is true; the zeros in the failing rows are fillers.
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    } cases[] = {
        {R"({"n":42})", true, 42},
        {R"({"n":-9223372036854775808})", true, INT64_MIN},
        {R"({"n":9223372036854775807})", true, INT64_MAX},
        {R"({"n":9223372036854775808})", false, 0},
        {R"({"n":1e30})", false, 0},
        {R"({"n":3.0})", false, 0},
        {R"({"n":"3"})", false, 0},
        {R"({"n":null})", false, 0},
        {R"({})", false, 0},
    };
    for (const Case& c : cases) {
        json::Value v = json::parse(c.text);
        if (c.ok) {
            EXPECT_EQ(json::requireInt64(v, "n"), c.value) << c.text;
        } else {
            EXPECT_THROW(json::requireInt64(v, "n"), json::JsonError) << c.text;
        }
    }
}

TEST(StrictJson, DoublesAcceptIntegersAndNonFiniteNeverEncodes) {
    EXPECT_EQ(json::requireDouble(json::parse(R"({"x":2})"), "x"), 2.0);
    EXPECT_THROW(json::number(std::nan(""), "x"), json::JsonError);
    EXPECT_THROW(json::number(-INFINITY, "x"), json::JsonError);
    EXPECT_THROW(json::parse("{"), json::JsonError);
    // Broken text makes tryParse return no value, where parse throws.
    EXPECT_EQ(json::tryParse("[1,"), std::nullopt);
}

TEST(StrictJson, Base64RoundTripsEveryLength) {
    // Lengths 0 to 9 cover the empty input and all three remainders modulo 3, hence every form of
    // padding.
    for (std::size_t n = 0; n < 10; ++n) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < n; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(i * 37 + 200));
        }
        EXPECT_EQ(json::base64Decode(json::base64Encode(bytes), "b"), bytes);
    }
    EXPECT_EQ(json::base64Encode({'M', 'a'}), "TWE=");
    // In order: padding missing, padding in the middle, a character outside the alphabet, padding
    // at the front.
    for (const char* bad : {"TWE", "T=WE", "TW!=", "=AAA"}) {
        EXPECT_THROW(json::base64Decode(bad, "b"), json::JsonError) << bad;
    }
}

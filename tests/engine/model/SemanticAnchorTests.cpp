/*
 * Covers the three kinds of anchor (page, heading and sheet row) through their badge text, JSON
 * form, equality and hash. In JSON the kind is the object's key and its fields sit in a nested
 * object, so decoding first has to find exactly one known key and then read that kind's fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KestrovaEngine/model/SemanticAnchor.h"

using namespace kestrova;
using Rect = SemanticAnchor::NormalizedRect;

TEST(SemanticAnchor, BadgeTitles) {
    // Badges print what they are given: page 0, page -3 and empty names are not rejected, and a
    // bounding box does not change the text.
    struct Case {
        SemanticAnchor anchor;
        std::string badge;
    } cases[] = {
        {SemanticAnchor::page(1), "p. 1"},
        {SemanticAnchor::page(1, Rect{0, 0, 1, 1}), "p. 1"},
        {SemanticAnchor::page(0), "p. 0"},
        {SemanticAnchor::page(-3), "p. -3"},
        {SemanticAnchor::heading("Definitions"), "\u00A7 Definitions"},
        {SemanticAnchor::heading(""), "\u00A7 "},
        {SemanticAnchor::sheetRow("Sales", "10-19"), "Sales: 10-19"},
        {SemanticAnchor::sheetRow("", ""), ": "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.anchor.badgeTitle(), c.badge);
    }
}

TEST(SemanticAnchor, JsonFormAndRoundTrip) {
    json::Value page = SemanticAnchor::page(3).toJson();
    // Comparing the whole value also proves that an absent box is left out instead of being
    // written as null.
    EXPECT_EQ(page, json::parse(R"({"page":{"pageNumber":3}})"));
    for (const SemanticAnchor& a : {SemanticAnchor::page(3), SemanticAnchor::page(2, Rect{0.1, 0.2, 0.3, 0.4}),
                                    SemanticAnchor::heading("Scope"), SemanticAnchor::sheetRow("Q1", "2-40")}) {
        EXPECT_EQ(SemanticAnchor::fromJson(json::parse(json::dump(a.toJson()))), a);
    }
    EXPECT_EQ(SemanticAnchor::fromJson(json::parse(R"({"page":{"pageNumber":2,"boundingBox":null}})")),
              SemanticAnchor::page(2));
    // A box with x = 1 and width 0.5 reaches past 1, and its height is 2, yet it decodes
    // unchanged: the decoder enforces no range.
    EXPECT_EQ(SemanticAnchor::fromJson(json::parse(R"({"page":{"pageNumber":2,"boundingBox":{"x":1,"y":0,"width":0.5,"height":2}}})")),
              SemanticAnchor::page(2, Rect{1, 0, 0.5, 2}));
    // An unknown key beside a known one is ignored.
    EXPECT_EQ(SemanticAnchor::fromJson(json::parse(R"({"heading":{"title":"A"},"other":1})")),
              SemanticAnchor::heading("A"));
}

TEST(SemanticAnchor, DecodingFailures) {
    // Two known keys, no key and a lone unknown key share one message, since only known keys are
    // counted: two, zero and zero.
    for (const char* text : {R"({"page":{"pageNumber":1},"heading":{"title":"x"}})", "{}", R"({"slide":{"n":1}})"}) {
        try {
            SemanticAnchor::fromJson(json::parse(text));
            // Reached only if decoding did not throw.
            ADD_FAILURE() << text;
        } catch (const json::JsonError& e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.");
        }
    }
    for (const char* text : {R"({"heading":{}})", R"({"heading":{"title":5}})", R"({"heading":"x"})",
                             R"({"page":{"pageNumber":1,"boundingBox":{"x":0,"y":0,"width":1}}})",
                             R"({"page":{"pageNumber":1.5}})", R"({"sheetRow":{"sheetName":"a"}})"}) {
        EXPECT_THROW(SemanticAnchor::fromJson(json::parse(text)), json::JsonError) << text;
    }
}

TEST(SemanticAnchor, EqualityAndHashing) {
    EXPECT_NE(SemanticAnchor::page(3), SemanticAnchor::page(3, Rect{0, 0, 1, 1}));
    EXPECT_NE(SemanticAnchor::page(3, Rect{0, 0, 1, 1}), SemanticAnchor::page(3, Rect{0, 0, 0.5, 1}));
    // NaN never equals itself, so an anchor with a NaN coordinate is unequal even to an identical
    // one.
    EXPECT_NE(SemanticAnchor::page(3, Rect{NAN, 0, 1, 1}), SemanticAnchor::page(3, Rect{NAN, 0, 1, 1}));
    SemanticAnchor zero = SemanticAnchor::page(3, Rect{0.0, 0, 1, 1});
    SemanticAnchor negativeZero = SemanticAnchor::page(3, Rect{-0.0, 0, 1, 1});
    EXPECT_EQ(zero, negativeZero);
    // Equal anchors must hash alike or unordered containers would lose them. 0.0 and -0.0 are
    // equal but differ in their sign bit, so hashing the raw bits would break this.
    EXPECT_EQ(zero.hash(), negativeZero.hash());
    EXPECT_EQ(std::hash<Rect>{}(Rect{0.0, 1, 1, 1}), std::hash<Rect>{}(Rect{-0.0, 1, 1, 1}));
    // The kind takes part in equality, even when the texts inside match.
    EXPECT_NE(SemanticAnchor::heading("Sheet1"), SemanticAnchor::sheetRow("Sheet1", ""));
}

TEST(SemanticAnchor, NonFiniteBoxFailsToEncode) {
    EXPECT_THROW(SemanticAnchor::page(1, Rect{INFINITY, 0, 1, 1}).toJson(), json::JsonError);
}

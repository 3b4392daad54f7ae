// Where a passage lies inside its document: a page (with an optional rectangle), a heading, or
// a range of rows of a spreadsheet sheet. A plain value; never changes after it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

class SemanticAnchor {
public:
    // A rectangle on a page in fractions of the crop box; origin lower-left, y upward.
    // Values are carried unchanged, never validated.
    struct NormalizedRect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const NormalizedRect&) const = default;

        json::Value toJson() const; // throws json::JsonError for a non-finite field
        static NormalizedRect fromJson(const json::Value& value);
    };

    struct Page {
        std::int64_t pageNumber = 1;
        std::optional<NormalizedRect> boundingBox;
        bool operator==(const Page&) const = default;
    };
    struct Heading {
        std::string title;
        bool operator==(const Heading&) const = default;
    };
    struct SheetRow {
        std::string sheetName;
        std::string rowRange;
        bool operator==(const SheetRow&) const = default;
    };

    static SemanticAnchor page(std::int64_t pageNumber,
                               std::optional<NormalizedRect> boundingBox = std::nullopt) {
        return SemanticAnchor(Page{pageNumber, boundingBox});
    }
    static SemanticAnchor heading(std::string title) { return SemanticAnchor(Heading{std::move(title)}); }
    static SemanticAnchor sheetRow(std::string sheetName, std::string rowRange) {
        return SemanticAnchor(SheetRow{std::move(sheetName), std::move(rowRange)});
    }

    // Matching on the case: each returns the values when the anchor is of that case.
    const Page* asPage() const { return std::get_if<Page>(&m_value); }
    const Heading* asHeading() const { return std::get_if<Heading>(&m_value); }
    const SheetRow* asSheetRow() const { return std::get_if<SheetRow>(&m_value); }
    const std::variant<Page, Heading, SheetRow>& value() const { return m_value; }

    // The short label: "p. 12", "§ Scope", "Q1: 2-40".
    std::string badgeTitle() const;

    bool operator==(const SemanticAnchor&) const = default;
    std::size_t hash() const;

    // The keyed JSON form {"page": {"pageNumber": 3}} / {"heading": {...}} / {"sheetRow": {...}}.
    json::Value toJson() const;
    static SemanticAnchor fromJson(const json::Value& value);

private:
    explicit SemanticAnchor(std::variant<Page, Heading, SheetRow> value) : m_value(std::move(value)) {}
    std::variant<Page, Heading, SheetRow> m_value;
};

} // namespace kestrova

template <> struct std::hash<kestrova::SemanticAnchor> {
    std::size_t operator()(const kestrova::SemanticAnchor& a) const noexcept { return a.hash(); }
};
template <> struct std::hash<kestrova::SemanticAnchor::NormalizedRect> {
    std::size_t operator()(const kestrova::SemanticAnchor::NormalizedRect& r) const noexcept;
};

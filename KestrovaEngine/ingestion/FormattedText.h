// A document's text with the formatting a reader shows: blocks in reading order, each a
// paragraph of formatted runs or a table of rows of cells of paragraphs. Images and other
// embedded objects are never part of it. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

struct RGBColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const RGBColor&) const = default;

    // "FF8000" (either case) as a colour; none for anything else ("auto" included).
    static std::optional<RGBColor> fromHex(std::string_view hex);
};

struct TextRun {
    // UTF-8. A tab is "\t" and a line break inside the paragraph "\n" (one character each, so
    // offsets into the plain text stay offsets into what a viewer shows).
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<RGBColor> color;      // none: the reader's default text colour
    std::optional<RGBColor> background; // highlight or shading; none: transparent
    bool operator==(const TextRun&) const = default;

    bool hasSameFormat(const TextRun& other) const;
};

struct FormattedParagraph {
    std::string styleId;  // as the document names it; empty when it names none
    int headingLevel = 0; // 1 to 9 for a heading, 0 for body text
    std::optional<RGBColor> shading;
    std::vector<TextRun> runs;
    bool operator==(const FormattedParagraph&) const = default;

    // Adds the run, joined to the last one when their formats agree; an empty run is dropped.
    void append(TextRun run);
    // The same for text in the format of `format` (whose own text is ignored).
    void append(const TextRun& format, std::string_view text);
    std::string text() const;
};

using TableCell = std::vector<FormattedParagraph>;
using TableRow = std::vector<TableCell>;

struct FormattedTable {
    std::vector<TableRow> rows;
    bool operator==(const FormattedTable&) const = default;
};

using FormattedBlock = std::variant<FormattedParagraph, FormattedTable>;

struct FormattedDocument {
    std::vector<FormattedBlock> blocks;

    // Every paragraph in reading order (a table's row by row, cell by cell), joined by "\n".
    std::vector<const FormattedParagraph*> paragraphs() const;
    std::string plainText() const;
};

} // namespace kestrova

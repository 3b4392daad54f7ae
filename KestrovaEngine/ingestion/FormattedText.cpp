/*
 * Builds and flattens formatted text. Both append overloads grow a paragraph and merge neighbours
 * of equal format, so runs added through them are never empty and adjacent ones differ in format.
 * Reading goes through paragraphs(), which sets the order that plainText() joins.
 */
#include "KestrovaEngine/ingestion/FormattedText.h"

namespace kestrova {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f', and no other character lands in that
    // range.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

} // namespace

std::optional<RGBColor> RGBColor::fromHex(std::string_view hex) {
    if (hex.size() != 6) {
        return std::nullopt;
    }
    std::uint8_t channels[3];
    for (std::size_t k = 0; k < 3; ++k) {
        int high = hexDigit(hex[2 * k]);
        int low = hexDigit(hex[2 * k + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "FF8000" the pairs give 15 * 16 + 15 = 255, 8 * 16 + 0 = 128 and 0.
        channels[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return RGBColor{channels[0], channels[1], channels[2]};
}

bool TextRun::hasSameFormat(const TextRun& other) const {
    return bold == other.bold && italic == other.italic && underline == other.underline &&
           strike == other.strike && color == other.color && background == other.background;
}

void FormattedParagraph::append(TextRun run) {
    // Dropped before the format is compared, so an empty italic run between two bold ones does not
    // keep them from joining.
    if (run.text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().hasSameFormat(run)) {
        runs.back().text += run.text;
        return;
    }
    runs.push_back(std::move(run));
}

void FormattedParagraph::append(const TextRun& format, std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().hasSameFormat(format)) {
        runs.back().text += text;
        return;
    }
    TextRun run = format;
    run.text = std::string(text);
    runs.push_back(std::move(run));
}

std::string FormattedParagraph::text() const {
    std::string out;
    for (const TextRun& run : runs) {
        out += run.text;
    }
    return out;
}

// The pointers lead into this document's own blocks, so they hold only while it lives and its
// blocks, rows, cells and paragraphs are not changed.
std::vector<const FormattedParagraph*> FormattedDocument::paragraphs() const {
    std::vector<const FormattedParagraph*> out;
    for (const FormattedBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<FormattedParagraph>(&block)) {
            out.push_back(paragraph);
            continue;
        }
        for (const TableRow& row : std::get<FormattedTable>(block).rows) {
            for (const TableCell& cell : row) {
                for (const FormattedParagraph& paragraph : cell) {
                    out.push_back(&paragraph);
                }
            }
        }
    }
    return out;
}

std::string FormattedDocument::plainText() const {
    std::string out;
    bool first = true;
    for (const FormattedParagraph* paragraph : paragraphs()) {
        // A flag rather than a test for empty output: an empty first paragraph followed by "a"
        // must give "\na", keeping its line.
        if (!first) {
            out += '\n';
        }
        first = false;
        for (const TextRun& run : paragraph->runs) {
            out += run.text;
        }
    }
    return out;
}

} // namespace kestrova

/*
 * Turns a formatted document into one line of text by working inwards: blocks, then a table's
 * rows, cells and paragraphs, then runs. Each level that holds a list goes through joined() with
 * its own separator, so the separators alone show where a level ends. The overloads of describe()
 * call each other downwards and keep no state.
 */
#include "tests/engine/ingestion/FormattedTextDescription.h"

#include <cstdio>

namespace kestrova::test {
namespace {

std::string hex(const RGBColor& color) {
    // Six digits and the terminating NUL fill the buffer when no component is above 255; 255, 0,
    // 16 gives "FF0010".
    char out[7];
    std::snprintf(out, sizeof out, "%02X%02X%02X", color.red, color.green, color.blue);
    return out;
}

std::string describe(const TextRun& run) {
    std::string marks;
    // Puts a space before each mark but the first, so bold and strike give "b s".
    auto mark = [&](bool on, const std::string& name) {
        if (on) {
            marks += (marks.empty() ? "" : " ") + name;
        }
    };
    mark(run.bold, "b");
    mark(run.italic, "i");
    mark(run.underline, "u");
    mark(run.strike, "s");
    // The argument is built even when no color is set, so the optional is tested before it is
    // read; mark() then drops the bare "c=".
    mark(run.color.has_value(), "c=" + (run.color ? hex(*run.color) : ""));
    mark(run.background.has_value(), "bg=" + (run.background ? hex(*run.background) : ""));
    return marks.empty() ? run.text : run.text + "{" + marks + "}";
}

template <typename Item, typename Describe>
std::string joined(const std::vector<Item>& items, const char* separator, Describe each) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        out += (k > 0 ? separator : "") + each(items[k]);
    }
    return out;
}

} // namespace

std::string describe(const FormattedParagraph& paragraph) {
    std::string head;
    // Either one is enough to write both: level 2 without a style gives ":2".
    if (!paragraph.styleId.empty() || paragraph.headingLevel > 0) {
        head = paragraph.styleId + ":" + std::to_string(paragraph.headingLevel);
    }
    if (paragraph.shading) {
        head += (head.empty() ? "^" : " ^") + hex(*paragraph.shading);
    }
    std::string runs = joined(paragraph.runs, "", [](const TextRun& run) { return describe(run); });
    return head.empty() ? runs : "[" + head + "] " + runs;
}

std::string describe(const FormattedDocument& document) {
    return joined(document.blocks, " / ", [](const FormattedBlock& block) {
        if (const auto* paragraph = std::get_if<FormattedParagraph>(&block)) {
            return describe(*paragraph);
        }
        // A block that is not a paragraph must be a table, or std::get throws.
        return "T(" +
               joined(std::get<FormattedTable>(block).rows, " ; ",
                      [](const TableRow& row) {
                          return joined(row, " | ", [](const TableCell& cell) {
                              return joined(cell, " / ", [](const FormattedParagraph& p) {
                                  return describe(p);
                              });
                          });
                      }) +
               ")";
    });
}

} // namespace kestrova::test

// Deeply nested HTML of a given size for the viewer's tests and benchmark: every level opens
// its elements and a numbered clause ("Clause 17. "), and all levels close at the end, the way a
// generated or hostile page nests thousands of levels deep.
#pragma once

#include <cstddef>
#include <string>

namespace kestrova::test {

enum class DeepHtmlShape { Divs, Tables, Lists, Spans };

inline const char* deepHtmlShapeName(DeepHtmlShape shape) {
    switch (shape) {
    case DeepHtmlShape::Divs:
        return "divs";
    case DeepHtmlShape::Tables:
        return "tables";
    case DeepHtmlShape::Lists:
        return "lists";
    case DeepHtmlShape::Spans:
        return "spans";
    }
    return "";
}

// About `bytes` long; `levels` tells how deep it went.
inline std::string deepHtml(DeepHtmlShape shape, std::size_t bytes, int* levels = nullptr) {
    const char* open = "<div>";
    const char* close = "</div>";
    switch (shape) {
    case DeepHtmlShape::Divs:
        break;
    case DeepHtmlShape::Tables:
        open = "<table><tr><td>";
        close = "</td></tr></table>";
        break;
    case DeepHtmlShape::Lists:
        open = "<ul><li>";
        close = "</li></ul>";
        break;
    case DeepHtmlShape::Spans:
        open = "<span>";
        close = "</span>";
        break;
    }
    const std::string opening = "<html><body>";
    const std::string closing = "</body></html>";
    std::string head = opening;
    std::string tail;
    int level = 0;
    while (head.size() + tail.size() + closing.size() < bytes) {
        head += open;
        head += "Clause " + std::to_string(level) + ". ";
        tail += close;
        ++level;
    }
    if (levels) {
        *levels = level;
    }
    return head + tail + closing;
}

} // namespace kestrova::test

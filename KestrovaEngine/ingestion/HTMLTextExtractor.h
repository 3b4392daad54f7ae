// The visible text of an HTML document, as a browser would lay it out in plain characters:
// head, script and style left out, one line break after each block element, runs of white
// space shown as one space. Nothing is loaded from the network or the file system.
// Thread rules: stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct HTMLTextExtractor {
    // The text of the document read as UTF-8, untrimmed; none when the parser gives no
    // document at all.
    static std::optional<std::string> visibleText(std::string_view html);
};

} // namespace kestrova

// HTML markup rewritten for a rich-text engine whose costs grow with nesting (Qt's parser is
// quadratic in the depth of elements, its layout exponential in the depth of tables): the
// document is read by libxml2's forgiving HTML parser and written out again, every element
// closed explicitly, with the elements nested past a bound taken out and their text kept (a
// line break stands for a block taken out, a space for a table cell). Script and comments are
// left out; a style sheet stays as written. Nothing is loaded from the network or the files.
// Thread rules: stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

struct HTMLNestingLimits {
    // Elements open at once, the implied html and body included.
    int maxElementDepth = 48;
    // Tables inside tables, the outermost counting as one. Each level doubles the layout of
    // what the innermost holds: a megabyte of text two tables deep is laid out in a third of a
    // second, four deep in more than one.
    int maxTableDepth = 2;
};

struct HTMLNestingFlattener {
    // The markup (UTF-8, as the parser is told) within the limits. Bytes that are not UTF-8
    // come out as U+FFFD.
    static std::string flattened(std::string_view html, const HTMLNestingLimits& limits = {});
};

} // namespace kestrova

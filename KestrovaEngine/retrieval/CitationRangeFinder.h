// Locates a cited passage in its document although the kept snippet rarely matches the text
// exactly (line breaks, hyphenation, spacing and letter case differ): the range to highlight
// in a text view, and the strings to try one after the other when searching a PDF page.
// Thread rules: pure functions, callable from any thread; search patterns are built per call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/SemanticAnchor.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::CitationRangeFinder {

// The range (UTF-16 code units of `text`) of the cited passage: the paragraph around the first
// place where the snippet's opening words (or, failing that, one of its sentences of at least
// 18 characters) stand, in any letter case and with any white space between the words; else
// the heading's title or the sheet's name. A paragraph longer than 400 code units gives 400
// code units from the start of the hit instead. Absent when nothing is found.
std::optional<unicode::Utf16Range> findBestRange(std::string_view text,
                                                 const std::optional<SemanticAnchor>& anchor,
                                                 const std::optional<std::string>& snippet);

// Search strings for a PDF page, best first, without duplicates: the whole snippet (when it
// has fewer than 25 words), its first 12, 8 and 5 words, then its lines and sentences and
// their openings. Empty for a snippet of fewer than 3 characters.
std::vector<std::string> pdfSearchCandidates(std::string_view snippet);

} // namespace kestrova::CitationRangeFinder

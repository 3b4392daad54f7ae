// Reads the bracketed source numbers ("[1]", "[source 2]", "[1, 3]") out of an answer, turns
// them into citation links for the renderer, and cuts an answer into prose and code blocks.
// Thread rules: pure functions, callable from any thread; the fixed patterns are compiled once
// per process and shared read-only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/retrieval/MarkdownBlock.h"
#include "KestrovaEngine/retrieval/ParsedCitation.h"

namespace kestrova::CitationParser {

// Every cited number that names an available source, in text order; brackets inside code
// spans, code blocks and links count too. When two anchors carry the same number the first
// wins. Empty for an empty text or an empty anchor list.
std::vector<ParsedCitation> parseCitations(std::string_view text,
                                           const std::vector<CitedAnchor>& availableAnchors);

// The answer cut into blocks, with citation links put into the prose blocks only.
std::vector<MarkdownBlock> markdownBlocks(std::string_view text,
                                          const std::vector<CitedAnchor>& availableAnchors);

// The answer cut at code fences (``` or ~~~, indented by at most three spaces); prose unchanged.
// "\r\n" counts as "\n"; an unclosed fence runs to the end of the text.
std::vector<MarkdownBlock> splitMarkdownBlocks(std::string_view text);

// The prose with every citation bracket of available numbers replaced by links of the form
// "[\[3\]](kestrova://cite/3)"; brackets in inline code, in link texts or images, and brackets
// followed by "(" are left alone, as are numbers no source carries.
std::string injectCitationLinks(std::string_view text,
                                const std::vector<CitedAnchor>& availableAnchors);

// "kestrova://cite/" followed by the number: the destination of a citation link.
inline constexpr std::string_view citationLinkPrefix = "kestrova://cite/";

} // namespace kestrova::CitationParser

// A one-line picture of a formatted document for comparing in tests: paragraphs separated by
// " / ", each "[style:level ^shading] " (only what is set) and its runs, a formatted run as
// "text{b i u s c=RRGGBB bg=RRGGBB}" with only what is set; a table as
// "T(cell | cell ; next row)", a cell's paragraphs separated by " / ".
#pragma once

#include <string>

#include "KestrovaEngine/ingestion/FormattedText.h"

namespace kestrova::test {

std::string describe(const FormattedDocument& document);
std::string describe(const FormattedParagraph& paragraph);

} // namespace kestrova::test

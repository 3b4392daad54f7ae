// The character formatting of Word runs as the layers give it (document defaults, paragraph
// style, character style, the run's own properties): each property set or left to the layer
// below, and the reading of those properties shared by the body and the style sheet.
// Plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KestrovaEngine/ingestion/FormattedText.h"
#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

// The element name lower-cased without Word's "w:" prefix; empty for a name under any other
// prefix, which the importer does not read either.
std::string docxLocalName(std::string_view name);

struct DocxRunProperties {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<RGBColor> color;
    std::optional<RGBColor> highlight;
    std::optional<RGBColor> shading;

    // Takes the property an element of a run-properties element gives; false when the element
    // is no property read here. "auto" and "none" colours count as not set.
    bool read(std::string_view localName, const XmlAttributes& attributes);

    // These properties with every one that `over` sets replaced by its value.
    DocxRunProperties overlaidWith(const DocxRunProperties& over) const;

    // A run with these properties and no text; a highlight wins over shading.
    TextRun format() const;
};

// The fill of a shading element ("w:shd w:fill"); none for "auto" or no fill.
std::optional<RGBColor> docxShadingFill(const XmlAttributes& attributes);

} // namespace kestrova

// The handler of an EPUB's "META-INF/container.xml": where the package document is.
// One handler per part; used on one thread.
#pragma once

#include <optional>
#include <string>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class EPUBContainerDelegate final : public XmlEventHandler {
public:
    // The "full-path" of the last "rootfile" element that has a non-empty one.
    std::optional<std::string> rootfilePath;

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view) override {}
    void didEndElement(std::string_view) override {}
};

} // namespace kestrova

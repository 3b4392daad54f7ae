// The handler of an Office relationships part (a name ending in ".rels"): relationship id to
// target. One handler per part; used on one thread.
#pragma once

#include <string>
#include <unordered_map>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class OpenXMLRelsDelegate final : public XmlEventHandler {
public:
    // Every relationship with a non-empty "Id" and "Target"; a later one replaces an earlier
    // one with the same id. Type and target mode are not read.
    std::unordered_map<std::string, std::string> targetsById;

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view) override {}
    void didEndElement(std::string_view) override {}
};

} // namespace kestrova

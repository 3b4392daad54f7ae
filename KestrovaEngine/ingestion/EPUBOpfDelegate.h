// The handler of an EPUB's package document: its manifest (item id to href) and its spine
// (reading order). One handler per part; used on one thread.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class EPUBOpfDelegate final : public XmlEventHandler {
public:
    // Item id to href, the fragment cut off and percent-escapes decoded (a later item with
    // the same id replaces an earlier one).
    std::unordered_map<std::string, std::string> manifest;
    // The idrefs of the spine, in order, duplicates included.
    std::vector<std::string> spine;

    // The text before its first "#", percent-decoded (or as it was when decoding fails).
    static std::string withoutFragmentDecoded(std::string_view href);

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view) override {}
    void didEndElement(std::string_view) override {}
};

} // namespace kestrova

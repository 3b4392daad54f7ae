// The event-driven XML reader of package parts, over libxml2's SAX interface: element starts
// with their attributes, character data and element ends, with names exactly as written
// ("w:p", "r:id": no namespace processing). It never loads a DTD, an external entity or
// anything from the network, and keeps libxml2's limits on entity expansion, so a part that
// tries to blow up fails instead of exhausting memory.
// Stateless; any thread (each call makes its own parser context).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KestrovaEngine/platform/Bytes.h"

namespace kestrova {

// The attributes of one element start, valid only during that callback.
class XmlAttributes {
public:
    // pairs: name, value, name, value, ..., nullptr (or nullptr for none).
    explicit XmlAttributes(const char* const* pairs) : m_pairs(pairs) {}
    // The value of the attribute with exactly this name, prefix included.
    std::optional<std::string_view> value(std::string_view name) const;

private:
    const char* const* m_pairs;
};

// Receives the events of one parse, on the thread that runs it.
class XmlEventHandler {
public:
    virtual ~XmlEventHandler() = default;
    virtual void didStartElement(std::string_view name, const XmlAttributes& attributes) = 0;
    // Character data, possibly in several pieces; CDATA sections are not reported.
    virtual void foundCharacters(std::string_view characters) = 0;
    virtual void didEndElement(std::string_view name) = 0;
};

struct XmlParseResult {
    bool succeeded = false;
    // libxml2's description of the first fatal error, when it gave one.
    std::optional<std::string> errorDescription;
};

struct XmlEventParser {
    // Runs the handler over the whole part. A part that is not well-formed fails, possibly after
    // some events were delivered; the caller discards what it collected.
    static XmlParseResult parse(const Bytes& data, XmlEventHandler& handler);
};

} // namespace kestrova

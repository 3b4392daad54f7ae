// Passes the events of an Office part on to a handler, leaving out every branch of an
// alternate-content block except the first. Word and PowerPoint store a text box or shape
// twice there (the modern form and a fallback drawing); reading both would index and cite the
// same text twice. One filter per part; used on one thread.
#pragma once

#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class MarkupCompatibilityFilter final : public XmlEventHandler {
public:
    explicit MarkupCompatibilityFilter(XmlEventHandler& target) : m_target(target) {}

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

private:
    struct Block {
        long depth;       // element depth of the alternate-content element
        bool branchTaken; // its first branch has begun
    };

    XmlEventHandler& m_target;
    long m_depth = 0;     // depth of the open elements
    long m_skipDepth = 0; // > 0 while inside a branch that is left out
    std::vector<Block> m_blocks;
};

} // namespace kestrova

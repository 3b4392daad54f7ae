/*
 * Forwards element and text events to the target while counting depth, and drops each choice or
 * fallback after the first one directly inside an alternate-content element. A stack of open
 * blocks keeps nested ones apart, and a skip counter rises and falls with the tags of a dropped
 * branch until that branch has closed.
 */
#include "KestrovaEngine/ingestion/MarkupCompatibilityFilter.h"

#include "KestrovaEngine/ingestion/PackageXml.h"

namespace kestrova {

void MarkupCompatibilityFilter::didStartElement(std::string_view name,
                                                const XmlAttributes& attributes) {
    ++m_depth;
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    std::string lower = PackageXml::lowercasedName(name);
    // Only direct children count: with the block at depth 5, a choice at depth 6 matches and one
    // at depth 7 does not.
    if (!m_blocks.empty() && m_blocks.back().depth == m_depth - 1 &&
        (PackageXml::hasLocalName(lower, "choice") ||
         PackageXml::hasLocalName(lower, "fallback"))) {
        if (m_blocks.back().branchTaken) {
            m_skipDepth = 1;
            return;
        }
        m_blocks.back().branchTaken = true;
    }
    if (PackageXml::hasLocalName(lower, "alternatecontent")) {
        m_blocks.push_back(Block{m_depth, false});
    }
    m_target.didStartElement(name, attributes);
}

void MarkupCompatibilityFilter::foundCharacters(std::string_view characters) {
    if (m_skipDepth == 0) {
        m_target.foundCharacters(characters);
    }
}

void MarkupCompatibilityFilter::didEndElement(std::string_view name) {
    --m_depth;
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    if (!m_blocks.empty() && m_blocks.back().depth == m_depth + 1) {
        m_blocks.pop_back();
    }
    m_target.didEndElement(name);
}

} // namespace kestrova

// What a viewer last acted on, so it acts again only on a new click (a new trigger id), another
// anchor or another snippet, and not when it is merely redrawn. An absent trigger id never
// counts as a new click.
// Thread rules: a plain value; main thread, like the viewer that owns it.
#pragma once

#include "KestrovaEngine/model/SemanticAnchor.h"

#include <QUuid>

#include <optional>
#include <string>

namespace vantorel {

struct CitationRequest {
    std::optional<kestrova::SemanticAnchor> anchor;
    std::optional<std::string> snippet;
    QUuid triggerId; // null: no trigger id
};

class CitationMemory {
public:
    bool isNew(const CitationRequest& request) const {
        const bool triggerChanged = !request.triggerId.isNull() && request.triggerId != m_last.triggerId;
        return triggerChanged || !m_hasActed || request.anchor != m_last.anchor ||
               request.snippet != m_last.snippet;
    }
    void remember(const CitationRequest& request) {
        m_last = request;
        m_hasActed = true;
    }
    void forget() {
        m_last = {};
        m_hasActed = false;
    }
    bool hasActed() const { return m_hasActed; }

private:
    CitationRequest m_last;
    bool m_hasActed = false;
};

} // namespace vantorel

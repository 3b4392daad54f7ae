/*
 * Answers whether a prepared request refers to a given document.
 */
#include "KestrovaApp/state/PendingPreflightRequest.h"

#include <algorithm>

namespace vantorel {

bool PendingPreflightRequest::carriesDocument(const std::string& documentId) const {
    // A cited anchor alone is enough, even without a passage; two empty lists give false.
    return std::any_of(retrievedChunks.begin(), retrievedChunks.end(),
                       [&](const kestrova::DocumentChunk& c) { return c.documentId == documentId; }) ||
           std::any_of(citedAnchors.begin(), citedAnchors.end(),
                       [&](const kestrova::CitedAnchor& a) { return a.documentId == documentId; });
}

} // namespace vantorel

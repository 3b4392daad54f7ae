#include "KestrovaEngine/ingestion/TextUnits.h"

#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

std::string TextUnits::joined(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += pieces[i];
    }
    return text;
}

void TextUnits::appendUnit(std::vector<DocumentChunk>& chunks, std::string_view text,
                           const SemanticAnchor& anchor, const std::string& documentId,
                           int targetTokens, int overlapTokens, std::int64_t& runningIndex) {
    // The chunker trims the text itself and gives nothing for a blank one.
    std::vector<DocumentChunk> unit = SemanticChunker::chunkText(
        text, documentId, anchor, targetTokens, overlapTokens, runningIndex);
    chunks.insert(chunks.end(), std::make_move_iterator(unit.begin()),
                  std::make_move_iterator(unit.end()));
}

void TextUnits::checkStop(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

} // namespace kestrova

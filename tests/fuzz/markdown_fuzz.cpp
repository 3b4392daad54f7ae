// Feeds arbitrary text to the Markdown parser, and through it the chunker, with sizes taken
// from the first two bytes: chunks must be non-empty, trimmed, indexed 0, 1, 2 ... and carry
// their own token estimate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/UnicodeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // Small and odd sizes (including 0 and overlaps above the target) reach every branch.
    int target = static_cast<int>(data[0] % 40) - 2;
    int overlap = static_cast<int>(data[1] % 50) - 5;
    std::string_view content(reinterpret_cast<const char*>(data + 2), size - 2);
    auto chunks = kestrova::MarkdownDocumentParser{target, overlap}.parse(content, "doc");
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const auto& c = chunks[k];
        if (c.chunkIndex != static_cast<std::int64_t>(k) || c.textContent.empty() ||
            kestrova::unicode::trim(c.textContent) != c.textContent ||
            c.tokenCount != kestrova::SemanticChunker::estimateTokenCount(c.textContent) ||
            c.anchor.asHeading() == nullptr) {
            std::abort();
        }
    }
    return 0;
}

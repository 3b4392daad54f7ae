// Feeds a whole book to the EPUB parser: it returns well-formed chunks or fails with its own
// error, never otherwise.
#include <cstddef>
#include <cstdint>

#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"
#include "tests/fuzz/PackageFuzzChecks.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        ZipArchive archive(Bytes(data, data + size));
        // Small sizes make even short texts go through the chunker's cutting.
        EPUBDocumentParser parser{24, 6};
        fuzz::checkChunks(parser.parse(archive, "doc"), "doc");
    } catch (const ZipArchiveError&) {
    } catch (const EPUBParserError&) {
    }
    return 0;
}

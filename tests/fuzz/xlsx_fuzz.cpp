// Feeds a whole package to the XLSX parser: it returns well-formed chunks or fails with its own
// error, never otherwise.
#include <cstddef>
#include <cstdint>

#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "tests/fuzz/PackageFuzzChecks.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        ZipArchive archive(Bytes(data, data + size));
        // Small sizes make even short texts go through the chunker's cutting.
        OfficeDocumentParser parser(24, 6, 3);
        fuzz::checkChunks(parser.parseXlsx(archive, "doc"), "doc");
    } catch (const ZipArchiveError&) {
    } catch (const OfficeParserError&) {
    }
    return 0;
}

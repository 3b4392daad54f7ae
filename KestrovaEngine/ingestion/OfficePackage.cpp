#include "KestrovaEngine/ingestion/OfficePackage.h"

#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/OpenXMLRelsDelegate.h"
#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

ZipArchive OfficePackage::open(const std::filesystem::path& fileURL) {
    std::error_code ignored;
    if (!std::filesystem::exists(fileURL, ignored)) {
        throw OfficeParserError::fileNotFound(fileURL);
    }
    try {
        return ZipArchive(fileURL);
    } catch (const ValueError& error) {
        throw OfficeParserError::invalidArchive(error.errorDescription());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        throw OfficeParserError::invalidArchive(error.what());
    }
}

bool OfficePackage::parsePart(const ZipArchive& archive, std::string_view partName,
                              XmlEventHandler& handler) {
    std::optional<Bytes> part = archive.extract(partName);
    return part && XmlEventParser::parse(*part, handler).succeeded;
}

std::optional<std::unordered_map<std::string, std::string>>
OfficePackage::relationships(const ZipArchive& archive, std::string_view relsPartName) {
    OpenXMLRelsDelegate rels;
    if (!parsePart(archive, relsPartName, rels)) {
        return std::nullopt;
    }
    return std::move(rels.targetsById);
}

} // namespace kestrova

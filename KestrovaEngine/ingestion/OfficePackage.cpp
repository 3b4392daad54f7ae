/*
 * Turns archive and XML outcomes into two kinds of result: opening a package and reading a
 * required part throw an OfficeParserError, while parsePart folds a missing or malformed part into
 * false, which relationships passes on as nullopt. Parts are fetched with readOnce, so a
 * document's calls share one reader and a part is spent by its first read.
 */
#include "KestrovaEngine/ingestion/OfficePackage.h"

#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/OpenXMLRelsDelegate.h"
#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

ZipArchive OfficePackage::open(const std::filesystem::path& fileURL) {
    std::error_code ignored;
    // The error_code overload does not throw; a path that cannot be queried yields false and is
    // reported as not found.
    if (!std::filesystem::exists(fileURL, ignored)) {
        throw OfficeParserError::fileNotFound(fileURL);
    }
    try {
        return ZipArchive(fileURL);
    } catch (const ValueError& error) {
        throw OfficeParserError::invalidArchive(error.errorDescription());
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so without this rethrow running out of memory
        // would be reported as an invalid archive.
        throw;
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        throw OfficeParserError::invalidArchive(error.what());
    }
}

PackagePartReader OfficePackage::partReader(const ZipArchive& archive) {
    return PackagePartReader(archive, [](const std::string& message) {
        throw OfficeParserError::invalidArchive(message);
    });
}

bool OfficePackage::parsePart(PackagePartReader& parts, std::string_view partName,
                              XmlEventHandler& handler) {
    std::optional<Bytes> part = parts.readOnce(partName);
    return part && XmlEventParser::parse(*part, handler).succeeded;
}

void OfficePackage::parseRequiredPart(PackagePartReader& parts, std::string_view partName,
                                      XmlEventHandler& handler) {
    std::optional<Bytes> part = parts.readOnce(partName);
    if (!part) {
        throw OfficeParserError::missingContent(std::string(partName) + " not found");
    }
    XmlParseResult parsed = XmlEventParser::parse(*part, handler);
    if (!parsed.succeeded) {
        throw OfficeParserError::parsingFailed(parsed.errorDescription.value_or("XML parse error"));
    }
}

std::optional<std::unordered_map<std::string, std::string>>
OfficePackage::relationships(PackagePartReader& parts, std::string_view relsPartName) {
    OpenXMLRelsDelegate rels;
    if (!parsePart(parts, relsPartName, rels)) {
        return std::nullopt;
    }
    // A member of a local is not moved on return by itself; without std::move the whole map would
    // be copied.
    return std::move(rels.targetsById);
}

} // namespace kestrova

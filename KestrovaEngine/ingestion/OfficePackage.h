// What the three Office formats share: opening the package with the errors the user reads,
// running a handler over one part, and reading a relationships part.
// Stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "KestrovaEngine/ingestion/PackagePartReader.h"
#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

struct OfficePackage {
    // The package at the path; throws OfficeParserError::fileNotFound when nothing is there and
    // invalidArchive (with the reader's own description) when it is no readable ZIP archive.
    static ZipArchive open(const std::filesystem::path& fileURL);

    // The reader of one document's parts; its limits raise OfficeParserError::invalidArchive.
    static PackagePartReader partReader(const ZipArchive& archive);

    // Runs the handler over the named part. False when the part is missing, cannot be
    // extracted, was read already for this document, or is not well-formed; the caller then
    // discards what the handler collected.
    static bool parsePart(PackagePartReader& parts, std::string_view partName,
                          XmlEventHandler& handler);

    // Runs the handler over a part the document cannot do without: throws missingContent
    // ("<part> not found") when it cannot be read and parsingFailed when it is not well-formed.
    static void parseRequiredPart(PackagePartReader& parts, std::string_view partName,
                                  XmlEventHandler& handler);

    // The relationships of a ".rels" part; absent when the part is missing or malformed.
    static std::optional<std::unordered_map<std::string, std::string>>
    relationships(PackagePartReader& parts, std::string_view relsPartName);
};

} // namespace kestrova

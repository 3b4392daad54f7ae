// Excel workbooks: every listed sheet, its non-blank rows as lines of comma-separated values,
// in batches of rows anchored by sheet and row range.
#include <algorithm>

#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"
#include "KestrovaEngine/ingestion/PackagePath.h"
#include "KestrovaEngine/ingestion/TextUnits.h"
#include "KestrovaEngine/ingestion/XlsxSharedStringsDelegate.h"
#include "KestrovaEngine/ingestion/XlsxStylesDelegate.h"
#include "KestrovaEngine/ingestion/XlsxWorkbookDelegate.h"
#include "KestrovaEngine/ingestion/XlsxWorksheetDelegate.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

struct SheetPart {
    std::string name;
    std::string partName;
};

// Pairs each sheet name with the part that holds its rows. The workbook's list decides names and
// order; the archive's own listing is used only when that list is empty.
std::vector<SheetPart> sheetParts(PackagePartReader& reader,
                                  const std::vector<XlsxWorkbookDelegate::Sheet>& sheets) {
    std::vector<SheetPart> parts;
    // Without a readable relationships part the map is empty, and each sheet keeps the part name
    // worked out from its position.
    auto relationships = OfficePackage::relationships(reader, "xl/_rels/workbook.xml.rels")
                             .value_or(std::unordered_map<std::string, std::string>());
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        const XlsxWorkbookDelegate::Sheet& sheet = sheets[k];
        // Default by position, counted from 1: the first listed sheet gets sheet1.xml. It stands
        // when the sheet has no relationship id or the map does not hold that id.
        std::string partName = "xl/worksheets/sheet" + std::to_string(k + 1) + ".xml";
        if (sheet.relationshipId) {
            if (auto target = relationships.find(*sheet.relationshipId);
                target != relationships.end()) {
                partName = PackagePath::resolveZipPath("xl", target->second);
            }
        }
        parts.push_back(SheetPart{sheet.name, std::move(partName)});
    }
    if (!parts.empty()) {
        return parts;
    }
    // No workbook (or no sheets in it): take the worksheet parts the package holds, in plain
    // text order of their names.
    std::vector<std::string> names;
    for (const std::string& name : reader.archive().orderedFilenames()) {
        if (name.find("xl/worksheets/sheet") != std::string::npos && name.ends_with(".xml")) {
            names.push_back(name);
        }
    }
    // Sorting puts equal names side by side, which std::unique needs. The order is by character,
    // so sheet1.xml, sheet10.xml and sheet2.xml become Sheet1, Sheet2 and Sheet3.
    std::stable_sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end()); // listed twice: one sheet
    for (std::size_t i = 0; i < names.size(); ++i) {
        parts.push_back(SheetPart{"Sheet" + std::to_string(i + 1), names[i]});
    }
    return parts;
}

} // namespace

std::vector<DocumentChunk> OfficeDocumentParser::parseXlsx(const std::filesystem::path& fileURL,
                                                           const std::string& documentId,
                                                           std::stop_token stop) const {
    return parseXlsx(OfficePackage::open(fileURL), documentId, std::move(stop));
}

std::vector<DocumentChunk> OfficeDocumentParser::parseXlsx(const ZipArchive& archive,
                                                           const std::string& documentId,
                                                           std::stop_token stop) const {

    // A part that is missing or fails counts as empty; what its handler collected is dropped.
    // A sheet part the workbook names twice is read once, under its first sheet name.
    PackagePartReader parts = OfficePackage::partReader(archive);
    // Shared strings, styles and workbook are read before the sheets because each worksheet
    // handler is built from the strings, the date styles and the 1904 flag.
    XlsxSharedStringsDelegate sharedStringsPart;
    std::vector<std::string> sharedStrings;
    if (OfficePackage::parsePart(parts, "xl/sharedStrings.xml", sharedStringsPart)) {
        sharedStrings = std::move(sharedStringsPart.strings);
    }
    std::set<std::int64_t> dateStyles;
    XlsxStylesDelegate styles;
    if (OfficePackage::parsePart(parts, "xl/styles.xml", styles)) {
        dateStyles = styles.resolvedDateStyleIndices();
    }
    XlsxWorkbookDelegate workbookPart;
    std::vector<XlsxWorkbookDelegate::Sheet> sheets;
    bool uses1904Dates = false;
    if (OfficePackage::parsePart(parts, "xl/workbook.xml", workbookPart)) {
        sheets = std::move(workbookPart.sheets);
        uses1904Dates = workbookPart.uses1904Dates;
    }

    // Raised to 1 before the cast: 0 would keep the batch loop from advancing, and a negative
    // count would turn into a huge unsigned number.
    const std::size_t batchSize = static_cast<std::size_t>(std::max(rowsPerBatch, 1));
    std::vector<DocumentChunk> chunks;
    std::int64_t runningIndex = 0;
    for (const SheetPart& sheet : sheetParts(parts, sheets)) {
        TextUnits::checkStop(stop);
        XlsxWorksheetDelegate worksheet(sharedStrings, dateStyles, uses1904Dates);
        // One unreadable sheet is passed over and the remaining ones are still imported.
        if (!OfficePackage::parsePart(parts, sheet.partName, worksheet)) {
            continue;
        }
        std::vector<XlsxWorksheetDelegate::ParsedRow> rows;
        // Blank rows are dropped before batching, so they take up no place in a batch. Kept rows
        // are moved out, since the worksheet's list is not used again.
        for (XlsxWorksheetDelegate::ParsedRow& row : worksheet.rows) {
            bool hasValue = std::any_of(row.values.begin(), row.values.end(),
                                        [](const std::string& v) { return !unicode::isBlank(v); });
            if (hasValue) {
                rows.push_back(std::move(row));
            }
        }
        // With 120 rows and a batch of 50, the starts are 0, 50 and 100, and the last batch ends
        // at min(120, 150) = 120.
        for (std::size_t start = 0; start < rows.size(); start += batchSize) {
            TextUnits::checkStop(stop);
            std::size_t end = std::min(rows.size(), start + batchSize);
            std::string text;
            for (std::size_t i = start; i < end; ++i) {
                if (i > start) {
                    text += '\n';
                }
                text += TextUnits::joined(rows[i].values, ", ");
            }
            // Uses the rows' own numbers, not their positions in the list: kept rows 1, 2, 5 and 9
            // in batches of 2 give "1-2" and "5-9". The loop condition leaves at least one row in
            // a batch, so end - 1 is a valid index.
            std::string range = std::to_string(rows[start].rowNumber) + "-" +
                                std::to_string(rows[end - 1].rowNumber);
            TextUnits::appendUnit(chunks, text, SemanticAnchor::sheetRow(sheet.name, range),
                                  documentId, targetTokens, overlapTokens, runningIndex);
            // Tested per batch, so a huge sheet stops at the limit rather than after all its rows
            // have been chunked.
            parts.checkChunkCount(chunks.size());
        }
    }
    return chunks;
}

} // namespace kestrova

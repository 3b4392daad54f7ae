// Feeds a whole package to the formatted DOCX reader: it reads or fails with the ZIP or Office
// error, and every paragraph the importer keeps is shown, in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "KestrovaEngine/ingestion/DocxFormattedTextReader.h"
#include "KestrovaEngine/ingestion/DocxXMLDelegate.h"
#include "KestrovaEngine/ingestion/MarkupCompatibilityFilter.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"
#include "KestrovaEngine/ingestion/OfficeParserError.h"
#include "KestrovaEngine/ingestion/ZipArchiveError.h"
#include "KestrovaEngine/platform/UnicodeText.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // The archive gets its own copy of the fuzzer's bytes.
        ZipArchive archive(Bytes(data, data + size));
        // Only the outcome of this read matters: an exception of a type not caught below escapes
        // and counts as a failure.
        FormattedDocument shown = DocxFormattedTextReader::read(archive);
        (void)shown;
        PackagePartReader parts = OfficePackage::partReader(archive);
        std::optional<Bytes> body = parts.readOnce("word/document.xml");
        if (!body) {
            return 0;
        }
        DocxXMLDelegate imported;
        MarkupCompatibilityFilter filter(imported);
        // Paragraphs are compared only when the importer's parse succeeds, since a failed one may
        // have collected just part of them.
        if (!XmlEventParser::parse(*body, filter).succeeded) {
            return 0;
        }
        std::optional<FormattedDocument> bodyShown = DocxFormattedTextReader::readBody(*body);
        // Bytes the importer has just parsed must be readable here too.
        if (!bodyShown) {
            std::abort();
        }
        // Counts the non-blank shown paragraphs, which is also the next imported index. Shown "A",
        // " ", "B" against imported "A", "B" skips the blank and ends at 2.
        std::size_t k = 0;
        for (const FormattedParagraph* paragraph : bodyShown->paragraphs()) {
            std::string text = unicode::trim(paragraph->text());
            if (text.empty()) {
                continue;
            }
            if (k >= imported.paragraphs.size() || imported.paragraphs[k].text != text) {
                std::abort();
            }
            ++k;
        }
        // Catches imported paragraphs left over after the last shown one.
        if (k != imported.paragraphs.size()) {
            std::abort();
        }
    } catch (const ZipArchiveError&) {
    } catch (const OfficeParserError&) {
    }
    return 0;
}

// Real documents chunked as an import chunks them, each chunk cited the way an answer cites it:
// the sections list must mark that very chunk, not the overlapping one before it. A real
// contract as text and PDF, and its text written as RTF and as a Word document.
#include "KestrovaApp/viewer/MatchingChunk.h"
#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/PDFDocumentParser.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/retrieval/ContextAssembler.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipWriter.h"

#include <QRegularExpression>
#include <QTest>

using kestrova::DocumentChunk;

namespace {

// The import's chunk sizes.
constexpr int targetTokens = 500;
// Neighbouring chunks share text because of this overlap, so a snippet from the start of one can
// also occur at the end of the one before. That is the confusion this test provokes.
constexpr int overlapTokens = 50;

// Without an extension: chunksOf adds .txt or .pdf.
const std::string contract = "contracts-cuad-sample/AzulSa_20170303_F-1A_EX-10.3_9943903_EX-10.3_"
                             "Maintenance Agreement2";

// The whole text goes in under one heading anchor, so the anchor cannot tell its chunks apart and
// the match has to rest on the snippet.
std::vector<DocumentChunk> plainChunks(const std::filesystem::path& file) {
    std::int64_t index = 0;
    return kestrova::SemanticChunker::chunkText(
        kestrova::DocumentImportSupport::extractPlainText(file), "doc",
        kestrova::SemanticAnchor::heading("Section 1"), targetTokens, overlapTokens, index);
}

// The contract's text as a minimal RTF file, one paragraph per line.
std::filesystem::path rtfOf(const std::filesystem::path& text, const kestrova::test::TempDir& dir) {
    std::string body = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 ";
    for (const char c : kestrova::test::readFile(text)) {
        // Backslash and braces are RTF syntax, so the contract's own are escaped with a backslash.
        if (c == '\\' || c == '{' || c == '}') {
            body += '\\';
        }
        // The line break after \par ends the control word. Without it a line starting with "The"
        // would be read as the unknown word \parThe and lose its text.
        body += c == '\n' ? std::string("\\par\n") : std::string(1, c);
    }
    body += "}";
    return dir.write("contract.rtf", body);
}

// The contract's text as a Word document, one paragraph per line; upper-case lines become
// headings, so chunks carry several anchors.
std::filesystem::path docxOf(const std::filesystem::path& text,
                             const kestrova::test::TempDir& dir) {
    std::string body;
    std::string line;
    // Writes the collected line as one paragraph and empties it for the next.
    const auto flush = [&] {
        const QString shown = QString::fromStdString(line).trimmed();
        // A heading is a line under 60 characters that equals its upper-case form and has a letter
        // from A to Z. Without the letter test a line such as "12.3" would pass, since
        // upper-casing does not change it.
        const bool heading = !shown.isEmpty() && shown.size() < 60 && shown == shown.toUpper() &&
                             shown.contains(QRegularExpression("[A-Z]"));
        body += "<w:p>";
        if (heading) {
            body += "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
        }
        // The escapes made for HTML (ampersand, angle brackets, double quote) are all predefined
        // in XML too, so the contract's text cannot break the document.
        body += "<w:r><w:t xml:space=\"preserve\">" + shown.toHtmlEscaped().toStdString() +
                "</w:t></w:r></w:p>";
        line.clear();
    };
    // Carriage returns are dropped, so files with either kind of line ending give the same
    // paragraphs.
    for (const char c : kestrova::test::readFile(text)) {
        if (c == '\n') {
            flush();
        } else if (c != '\r') {
            line += c;
        }
    }
    // Writes what follows the last line break; a file that ends with one gets an empty paragraph
    // here.
    flush();
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body + "<w:sectPr/></w:body></w:document>";
    return kestrova::test::ZipWriter()
        .add("word/document.xml", document)
        .writeTo(dir.file("contract.docx"));
}

// Anything but the three kinds tested for is taken as PDF. The rtf and docx files are generated
// into `dir`, which must exist until they are parsed; the other two are read from the corpus.
std::vector<DocumentChunk> chunksOf(const QString& kind, const kestrova::test::TempDir& dir) {
    using vantorel::test::corpusFile;
    if (kind == "txt") {
        return plainChunks(corpusFile(contract + ".txt"));
    }
    if (kind == "rtf") {
        return plainChunks(rtfOf(corpusFile(contract + ".txt"), dir));
    }
    if (kind == "docx") {
        return kestrova::OfficeDocumentParser(targetTokens, overlapTokens, 50)
            .parseDocx(docxOf(corpusFile(contract + ".txt"), dir), "doc", {});
    }
    kestrova::PDFDocumentParser parser;
    parser.targetTokens = targetTokens;
    parser.overlapTokens = overlapTokens;
    return parser.parseWithMetadata(corpusFile(contract + ".pdf"), "doc", {}).chunks;
}

} // namespace

class CitedChunkCorpusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCitedChunkIsMarked_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"txt", "rtf", "docx", "pdf"}) {
            QTest::newRow(kind) << QString(kind);
        }
    }
    // Each chunk is put into a prompt alone, so the first cited anchor is its own. matchingChunkId
    // then has to find it among all the chunks from the anchor and snippet only, without being
    // told the id.
    void everyCitedChunkIsMarked() {
        QFETCH(QString, kind);
        const kestrova::test::TempDir dir;
        const std::vector<DocumentChunk> chunks = chunksOf(kind, dir);
        // Also keeps an empty result from passing, as the loop below would then find nothing
        // wrong.
        QVERIFY2(chunks.size() >= 3, "too few chunks to overlap");
        QStringList wrong;
        for (const DocumentChunk& chunk : chunks) {
            const auto cited = kestrova::ContextAssembler::assemblePrompt("question", {chunk}, {},
                                                                          {}, std::nullopt, 100000)
                                   .citedAnchors.at(0);
            const auto marked = vantorel::matchingChunkId(chunks, cited.anchor, cited.snippet);
            // An empty optional never equals an id, so a chunk that is not found counts as wrong
            // and is listed as "none".
            if (marked != chunk.id) {
                wrong << QString::fromStdString(chunk.id + " -> " + marked.value_or("none"));
            }
        }
        // Mismatches are collected first, so one run names every chunk that was marked wrongly.
        QVERIFY2(wrong.isEmpty(), qPrintable(QString("%1 of %2 chunks marked wrongly: %3")
                                                 .arg(wrong.size())
                                                 .arg(chunks.size())
                                                 .arg(wrong.join(", "))));
    }
};

VANTOREL_APP_TEST(CitedChunkCorpusTest)
#include "CitedChunkCorpusTest.moc"

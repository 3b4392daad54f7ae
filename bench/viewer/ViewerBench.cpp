// Measures what the viewer's pure pieces cost the main thread:
//   answer_stream   an answer of about 8,000 characters (prose with citations, a code block)
//                   streamed into its block model 4 characters at a time: the time per piece
//                   (mean, 99th percentile, largest), which bounds how often a streaming answer
//                   can be re-rendered within a frame;
//   hostile_prose   10,000 characters of unmatched brackets, stars and backticks rendered once;
//   pdf_heading     a heading search that fails on the title and finds its snippet on the last
//                   page of a 10-page contract, with a fresh matcher (every page read once);
//   cited_section   matchingChunkId over 2,000 sections of about 2,000 characters of contract
//                   prose, the probe (with an accented letter) in the last one;
//   html_nesting    deeply nested HTML of 300 KB and 1.1 MB (nested divs, tables, lists and
//                   spans): the worker's part (bounding the nesting, parsing) and the main
//                   thread's (building the view's document, laying it out 600 pixels wide);
//   pdf_open        the largest PDFs of the corpus shown by the PDF viewer: opening the file
//                   and reading its page sizes (open_ms, all of it once on the main thread), the
//                   time until the viewer has the file, and the main thread's processor time
//                   meanwhile.
// Usage: vantorel-viewer-bench [corpus folder]
#include "KestrovaApp/controls/InlineMarkdownRenderer.h"
#include "KestrovaApp/viewer/AnswerBlockListModel.h"
#include "bench/common/Percentile.h"
#include "KestrovaApp/viewer/MatchingChunk.h"
#include "KestrovaApp/viewer/PdfPassageMatcher.h"
#include "KestrovaApp/viewer/PdfViewerController.h"
#include "KestrovaApp/viewer/RichTextBuilder.h"
#include "KestrovaEngine/ingestion/HTMLNestingFlattener.h"
#include "tests/app/viewer/ViewerTestDocuments.h"
#include "tests/support/DeepHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString longAnswer() {
    QString answer;
    for (int i = 0; i < 40; ++i) {
        answer += QString("The **lessee** shall keep the premises in _good repair_ [%1], and `notice` "
                          "goes to [the landlord](https://example.com/notice) within %2 days [1, 2].\n")
                      .arg(i % 3 + 1)
                      .arg(i);
        if (i == 20) {
            answer += "```cpp\n";
            for (int line = 0; line < 30; ++line) {
                answer += QString("int value%1 = compute(%1); // keep it\n").arg(line);
            }
            answer += "```\n";
        }
    }
    return answer;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The main thread's processor time from showing a PDF until its file is open: the call that
// shows it and the event loop's turns while the loop otherwise waits.
void measurePdfOpen(const std::string& path) {
    const auto openStart = Clock::now();
    const auto file = vantorel::PdfFile::open(QString::fromStdString(path));
    const double openMs = msSince(openStart);
    vantorel::WindowViewState window("session", std::nullopt);
    vantorel::PdfViewerController controller;
    controller.setWindowState(&window);
    QEventLoop loop;
    bool opened = false;
    QObject::connect(&controller, &vantorel::PdfViewerController::fileOpened, [&] {
        opened = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    window.setActiveViewerDocument(
        vantorel::test::documentAt(QString::fromStdString(path), "bench", "pdf"));
    if (!opened) {
        loop.exec();
    }
    std::printf("{\"bench\":\"pdf_open\",\"file\":\"%s\",\"pages\":%d,\"open_ms\":%.2f,"
                "\"until_open_ms\":%.2f,\"main_thread_cpu_ms\":%.3f,\"opened\":%s}\n",
                path.substr(path.rfind('/') + 1).c_str(), file ? file->pageCount() : 0, openMs,
                msSince(start), threadCpuMs() - cpuStart, opened ? "true" : "false");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::string corpus = argc > 1 ? argv[1] : VANTOREL_BENCH_CORPUS_DIR;

    {
        const QString answer = longAnswer();
        vantorel::AnswerBlockListModel model;
        vantorel::CitationRecord first;
        first.sourceIndex = 1;
        vantorel::CitationRecord second;
        second.sourceIndex = 2;
        model.setCitations({first, second});
        std::vector<double> pieces;
        for (qsizetype end = 4; end < answer.size() + 4; end += 4) {
            const auto start = Clock::now();
            model.setContent(answer.left(end));
            pieces.push_back(msSince(start));
        }
        std::vector<double> sorted = pieces;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double p : pieces) {
            total += p;
        }
        std::printf("{\"bench\":\"answer_stream\",\"characters\":%lld,\"pieces\":%zu,\"mean_ms\":%.4f,"
                    "\"p99_ms\":%.4f,\"max_ms\":%.4f,\"blocks\":%d}\n",
                    static_cast<long long>(answer.size()), pieces.size(), total / pieces.size(),
                    kestrova::bench::percentile(sorted, 0.99), sorted.back(), model.count());
    }
    {
        QString hostile;
        for (int i = 0; i < 2500; ++i) {
            hostile += "[*`_";
        }
        const auto start = Clock::now();
        const QString html = vantorel::renderInlineMarkdown(hostile);
        std::printf("{\"bench\":\"hostile_prose\",\"characters\":%lld,\"ms\":%.3f,\"html_chars\":%lld}\n",
                    static_cast<long long>(hostile.size()), msSince(start),
                    static_cast<long long>(html.size()));
    }
    {
        QPdfDocument document;
        const std::string path = corpus +
            "/contracts-cuad-sample/Cerus Corporation - FIRST AMEND TO SUPPLY AND MANUFACTURING AGREEMENT.PDF";
        if (document.load(QString::fromStdString(path)) == QPdfDocument::Error::None) {
            const auto start = Clock::now();
            const auto match = vantorel::PdfPassageMatcher(document).findHeading(
                "A Heading Not In The Contract",
                "The term of this Statement of Work will begin on");
            std::printf("{\"bench\":\"pdf_heading\",\"pages\":%d,\"found_page\":%d,\"ms\":%.3f}\n",
                        document.pageCount(), match ? match->page + 1 : 0, msSince(start));
        } else {
            std::printf("{\"bench\":\"pdf_heading\",\"error\":\"cannot open %s\"}\n", path.c_str());
        }
    }
    {
        std::vector<kestrova::DocumentChunk> chunks;
        std::string filler;
        while (filler.size() < 1990) {
            filler += "The tenant shall pay the rent on the first day of each month. ";
        }
        for (int i = 0; i < 2000; ++i) {
            kestrova::DocumentChunk chunk;
            chunk.id = "c" + std::to_string(i);
            chunk.anchor = kestrova::SemanticAnchor::page(i / 4 + 1);
            chunk.textContent = filler + (i == 1999 ? "Café clause" : "Other clause");
            chunks.push_back(std::move(chunk));
        }
        const auto start = Clock::now();
        const auto id = vantorel::matchingChunkId(chunks, kestrova::SemanticAnchor::page(1),
                                                  std::string("EACH MONTH. Café clause"));
        std::printf("{\"bench\":\"cited_section\",\"sections\":%zu,\"found\":\"%s\",\"ms\":%.3f}\n",
                    chunks.size(), id ? id->c_str() : "", msSince(start));
    }
    for (const char* file : {"/pdf-pypdf-samples/009-pdflatex-geotopo/GeoTopo-komprimiert.pdf",
                             "/pdf-pdfplumber/tests/pdfs/chelsea_pdta.pdf",
                             "/pdf-pypdf-samples/018-base64-image/base64image.pdf"}) {
        measurePdfOpen(corpus + file);
    }
    for (auto shape : {kestrova::test::DeepHtmlShape::Divs, kestrova::test::DeepHtmlShape::Tables,
                       kestrova::test::DeepHtmlShape::Lists, kestrova::test::DeepHtmlShape::Spans}) {
        for (std::size_t bytes : {std::size_t{300} * 1024, std::size_t{1100} * 1024}) {
            int levels = 0;
            const std::string html = kestrova::test::deepHtml(shape, bytes, &levels);
            const auto workerStart = Clock::now();
            auto prepared = vantorel::prepareRichText(vantorel::HtmlMarkup{
                QString::fromStdString(kestrova::HTMLNestingFlattener::flattened(html))});
            const double workerMs = msSince(workerStart);
            QTextDocument document;
            const auto mainStart = Clock::now();
            vantorel::buildRichText(prepared, document);
            document.setTextWidth(600);
            document.documentLayout()->documentSize();
            std::printf("{\"bench\":\"html_nesting\",\"shape\":\"%s\",\"bytes\":%zu,"
                        "\"levels\":%d,\"worker_ms\":%.1f,\"main_thread_ms\":%.1f}\n",
                        kestrova::test::deepHtmlShapeName(shape), html.size(), levels, workerMs,
                        msSince(mainStart));
        }
    }
    return 0;
}

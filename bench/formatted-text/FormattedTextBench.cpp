// Measures the formatted reading of documents for the viewer beside the importer's reading of
// the same text. For each .docx or .rtf file found in the given files and folders it prints
//   {"file","bytes","paragraphs","runs","characters","formattedMs","plainMs","error"}
// (the fastest of --repeat N readings, 5 unless told; plainMs is the RTF plain-text reading, null
// for Word), then a summary line {"files","failed","formattedSeconds"}. With --synthetic-rtf-mib N
// it first reads an RTF of about N MiB made here (runs switching bold, italic, colour and
// highlight every few words) and prints {"synthetic","bytes","formattedMs","plainMs",
// "formattedMiBPerSecond","plainMiBPerSecond"}.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/DocxFormattedTextReader.h"
#include "KestrovaEngine/ingestion/RTFFormattedTextReader.h"
#include "KestrovaEngine/ingestion/RTFTextReader.h"
#include "KestrovaEngine/platform/UnicodeText.h"
#include "bench/common/Arguments.h"
#include "bench/common/JsonLines.h"

using namespace kestrova;
using kestrova::bench::printLine;
using kestrova::bench::rounded;
namespace fs = std::filesystem;

namespace {

const char* kUsage = "usage: vantorel-formatted-text-bench [--repeat N] [--synthetic-rtf-mib N] "
                     "FILE_OR_FOLDER...";

// The fastest of `repeat` runs, in milliseconds.
double fastestMs(int repeat, const std::function<void()>& run) {
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < repeat; ++k) {
        auto start = std::chrono::steady_clock::now();
        run();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string syntheticRTF(std::size_t bytes) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}}{\\colortbl;"
                      "\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\n";
    static const char* const kPieces[] = {
        "{\\b The parties agree} ",           "that the {\\i Licensee} ",
        "shall pay {\\cf1 caf\\'e9} ",        "{\\highlight2 within thirty days} ",
        "of \\u8220?receipt\\u8221?.\\par\n",
    };
    for (std::size_t k = 0; rtf.size() < bytes; ++k) {
        rtf += kPieces[k % std::size(kPieces)];
    }
    return rtf + "}";
}

void measureSynthetic(int mebibytes, int repeat) {
    std::string rtf = syntheticRTF(static_cast<std::size_t>(mebibytes) << 20);
    double formattedMs = fastestMs(repeat, [&] { (void)RTFFormattedTextReader::read(rtf); });
    double plainMs = fastestMs(repeat, [&] { (void)RTFTextReader::plainText(rtf); });
    double mib = static_cast<double>(rtf.size()) / (1 << 20);
    printLine({{"synthetic", "rtf"},
               {"bytes", rtf.size()},
               {"formattedMs", rounded(formattedMs, 2)},
               {"plainMs", rounded(plainMs, 2)},
               {"formattedMiBPerSecond", rounded(mib / (formattedMs / 1000), 1)},
               {"plainMiBPerSecond", rounded(mib / (plainMs / 1000), 1)}});
}

std::vector<fs::path> documentsIn(const std::vector<fs::path>& items) {
    std::vector<fs::path> out;
    auto take = [&](const fs::path& path) {
        std::string extension = unicode::lowercased(path.extension().string());
        if (extension == ".docx" || extension == ".rtf") {
            out.push_back(path);
        }
    };
    for (const fs::path& item : items) {
        if (fs::is_directory(item)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(item)) {
                if (entry.is_regular_file()) {
                    take(entry.path());
                }
            }
        } else {
            take(item);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    int syntheticMiB = 0;
    std::vector<fs::path> items;
    for (int k = 1; k < argc; ++k) {
        std::string argument = argv[k];
        if ((argument == "--repeat" || argument == "--synthetic-rtf-mib") && k + 1 < argc) {
            std::optional<int> value = bench::parseCount(argv[++k]);
            if (!value || (argument == "--repeat" && *value < 1)) {
                std::fprintf(stderr, "%s: not a count: %s\n%s\n", argument.c_str(), argv[k],
                             kUsage);
                return 2;
            }
            (argument == "--repeat" ? repeat : syntheticMiB) = *value;
        } else {
            items.emplace_back(argument);
        }
    }
    if (syntheticMiB > 0) {
        measureSynthetic(syntheticMiB, repeat);
    }
    std::size_t files = 0;
    std::size_t failed = 0;
    double formattedSeconds = 0;
    for (const fs::path& file : documentsIn(items)) {
        ++files;
        nlohmann::ordered_json line = {{"file", file.string()}, {"bytes", fs::file_size(file)}};
        try {
            bool isRTF = unicode::lowercased(file.extension().string()) == ".rtf";
            std::string rtf = isRTF ? readAll(file) : std::string();
            FormattedDocument document;
            double formattedMs = fastestMs(repeat, [&] {
                if (isRTF) {
                    document = RTFFormattedTextReader::read(rtf).value_or(FormattedDocument{});
                } else {
                    document = DocxFormattedTextReader::read(file);
                }
            });
            std::size_t runs = 0;
            std::vector<const FormattedParagraph*> paragraphs = document.paragraphs();
            for (const FormattedParagraph* paragraph : paragraphs) {
                runs += paragraph->runs.size();
            }
            line["paragraphs"] = paragraphs.size();
            line["runs"] = runs;
            line["characters"] = document.plainText().size();
            line["formattedMs"] = rounded(formattedMs, 3);
            line["plainMs"] =
                isRTF ? nlohmann::ordered_json(rounded(
                            fastestMs(repeat, [&] { (void)RTFTextReader::plainText(rtf); }), 3))
                      : nlohmann::ordered_json(nullptr);
            line["error"] = nullptr;
            formattedSeconds += formattedMs / 1000;
        } catch (...) {
            ++failed;
            line["error"] = bench::errorText(std::current_exception());
        }
        printLine(line);
    }
    printLine(
        {{"files", files}, {"failed", failed}, {"formattedSeconds", rounded(formattedSeconds, 3)}});
    return 0;
}

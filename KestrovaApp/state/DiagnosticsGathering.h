// The diagnostics report of the application's present state, in two halves: what the main
// thread knows (settings, record counts, folders) is copied into a request there, and the rest
// (the chunk count from the database, the system's name, the log tail) is read on a worker.
// Thread rules: the request is a value; makeDiagnosticsReport blocks (run it on a worker).
#pragma once

#include "KestrovaEngine/maintenance/DiagnosticsExporter.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrova {
class VectorStore;
}

namespace vantorel {

struct DiagnosticsRequest {
    // Every field the main thread knows; chunkCount, osVersion and ollamaLogURL are filled in
    // by makeDiagnosticsReport.
    kestrova::DiagnosticsInputs inputs;
    std::vector<std::string> documentIds;
    std::filesystem::path supportFolder;
    // The moment the user asked: the report's time stamp.
    std::chrono::system_clock::time_point requestedAt;
};

std::string makeDiagnosticsReport(DiagnosticsRequest request, kestrova::VectorStore& store);

} // namespace vantorel

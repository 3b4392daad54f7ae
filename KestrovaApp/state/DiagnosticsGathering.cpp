#include "KestrovaApp/state/DiagnosticsGathering.h"


namespace vantorel {

std::string makeDiagnosticsReport(DiagnosticsRequest request, kestrova::VectorStore& store) {
    namespace exporter = kestrova::DiagnosticsExporter;
    kestrova::DiagnosticsInputs& inputs = request.inputs;
    inputs.chunkCount = exporter::countChunks(store, request.documentIds);
    inputs.osVersion = exporter::systemVersionText();
    inputs.ollamaLogURL = exporter::ollamaLogLocation(request.supportFolder);
    return exporter::generateReport(inputs, request.requestedAt);
}

} // namespace vantorel

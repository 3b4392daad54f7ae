#include "KestrovaApp/shell/DiagnosticsGathering.h"

#include "KestrovaEngine/platform/WebAddress.h"

namespace vantorel {

std::string makeDiagnosticsReport(DiagnosticsRequest request, kestrova::VectorStore& store) {
    namespace exporter = kestrova::DiagnosticsExporter;
    kestrova::DiagnosticsInputs& inputs = request.inputs;
    inputs.chunkCount = exporter::countChunks(store, request.documentIds);
    inputs.osVersion = exporter::systemVersionText();
    inputs.ollamaLogURL = exporter::ollamaLogLocation(request.supportFolder);
    return exporter::generateReport(inputs, request.requestedAt);
}

std::string cloudEndpointText(const std::string& baseURL) {
    const auto address = kestrova::WebAddress::parse(baseURL);
    if (address && address->host() && !address->host()->empty()) {
        return *address->host();
    }
    return baseURL;
}

} // namespace vantorel

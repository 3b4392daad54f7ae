// The rows of the offered local models, as the setup wizard and the onboarding's local step
// both list them: which one is chosen, recommended for this machine's memory and installed at
// the chosen precision, and the line of its sizes. Pure.
#pragma once

#include "KestrovaEngine/localengine/QuantizationTier.h"

#include <QVariantList>

#include <string>
#include <vector>

namespace vantorel {

struct ModelOptionRowsInputs {
    enum class SizeLine {
        // "Disk footprint: ~5.2 GB • Requires 16 GB+ RAM"
        footprint,
        // "~5.2 GB disk • 16 GB+ RAM"
        compact,
    };

    double hardwareRAM = 0;
    std::string selectedModelId;
    kestrova::QuantizationTier quantization = kestrova::QuantizationTier::q4_K_M;
    // The installed chat models (embedding models already left out).
    std::vector<std::string> installedChatModels;
    SizeLine sizeLine = SizeLine::footprint;
};

// One map per offered model, in offer order: id, displayName, parameterSize, sizeLine,
// isSelected, isRecommended, isInstalled.
QVariantList modelOptionRows(const ModelOptionRowsInputs& inputs);

} // namespace vantorel

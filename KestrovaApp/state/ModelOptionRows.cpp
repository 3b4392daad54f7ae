/*
 * Builds the lists of local models and precisions offered for choice. modelOptionRows fixes the
 * recommended model once from the memory size, then turns each standard model into a row whose
 * flags compare it with the inputs. The rows are a snapshot: a changed selection, precision or
 * installed list needs a new call.
 */
#include "KestrovaApp/state/ModelOptionRows.h"

#include "KestrovaApp/state/ByteCountText.h"

#include "KestrovaEngine/localengine/OllamaManager.h"

#include <QString>

#include <algorithm>

namespace vantorel {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString wholeNumber(double value) {
    // Prints without decimals and rounds to the nearest number: 15.6 becomes "16".
    return QString::asprintf("%.0f", value);
}

QString sizeLine(const kestrova::OllamaModelOption& model, const ModelOptionRowsInputs& in) {
    // The disk size depends on the chosen precision, while the memory figure is the same for every
    // precision.
    const QString disk = text(byteCountText(model.diskBytes(in.quantization)));
    const QString memory = wholeNumber(model.minRAMGB);
    if (in.sizeLine == ModelOptionRowsInputs::SizeLine::compact) {
        return QStringLiteral("~") + disk + QStringLiteral(" disk \u2022 ") + memory +
               QStringLiteral(" GB+ RAM");
    }
    return QStringLiteral("Disk footprint: ~") + disk + QStringLiteral(" \u2022 Requires ") +
           memory + QStringLiteral(" GB+ RAM");
}

} // namespace

QList<ModelOptionRecord> modelOptionRows(const ModelOptionRowsInputs& in) {
    // The machine's memory decides the recommendation; the option's own flag plays no part.
    const std::string recommended = kestrova::OllamaManager::recommendedModel(in.hardwareRAM).id;
    const auto& installed = in.installedChatModels;
    QList<ModelOptionRecord> rows;
    for (const kestrova::OllamaModelOption& model : kestrova::OllamaManager::standardModels()) {
        // Selection and recommendation compare the model's id, but installation compares the tag
        // for the chosen precision. Changing the precision can therefore change isInstalled while
        // the other two flags stay.
        const std::string tag = model.tag(in.quantization);
        ModelOptionRecord row;
        row.id = text(model.id);
        row.displayName = text(model.displayName);
        row.parameterSize = text(model.parameterSize);
        row.sizeLine = sizeLine(model, in);
        // A selected id that matches no offered model leaves every row unselected.
        row.isSelected = model.id == in.selectedModelId;
        row.isRecommended = model.id == recommended;
        row.isInstalled = std::find(installed.begin(), installed.end(), tag) != installed.end();
        rows.append(row);
    }
    return rows;
}

QList<QuantizationOptionRecord> quantizationOptions() {
    QList<QuantizationOptionRecord> options;
    for (const kestrova::QuantizationTier tier : kestrova::QuantizationTiers::allCases) {
        options.append({text(std::string(kestrova::QuantizationTiers::rawValue(tier))),
                        text(std::string(kestrova::QuantizationTiers::displayName(tier)))});
    }
    return options;
}

} // namespace vantorel

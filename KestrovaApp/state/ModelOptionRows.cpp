#include "KestrovaApp/state/ModelOptionRows.h"

#include "KestrovaApp/state/ByteCountText.h"

#include "KestrovaEngine/localengine/OllamaManager.h"

#include <QString>
#include <QVariantMap>

#include <algorithm>

namespace vantorel {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString wholeNumber(double value) {
    return QString::asprintf("%.0f", value);
}

QString sizeLine(const kestrova::OllamaModelOption& model, const ModelOptionRowsInputs& in) {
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

QVariantList modelOptionRows(const ModelOptionRowsInputs& in) {
    // The machine's memory decides the recommendation; the option's own flag plays no part.
    const std::string recommended = kestrova::OllamaManager::recommendedModel(in.hardwareRAM).id;
    const auto& installed = in.installedChatModels;
    QVariantList rows;
    for (const kestrova::OllamaModelOption& model : kestrova::OllamaManager::standardModels()) {
        const std::string tag = model.tag(in.quantization);
        rows.append(QVariantMap{
            {QStringLiteral("id"), text(model.id)},
            {QStringLiteral("displayName"), text(model.displayName)},
            {QStringLiteral("parameterSize"), text(model.parameterSize)},
            {QStringLiteral("sizeLine"), sizeLine(model, in)},
            {QStringLiteral("isSelected"), model.id == in.selectedModelId},
            {QStringLiteral("isRecommended"), model.id == recommended},
            {QStringLiteral("isInstalled"),
             std::find(installed.begin(), installed.end(), tag) != installed.end()},
        });
    }
    return rows;
}

} // namespace vantorel

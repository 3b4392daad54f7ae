// The rows of the offered local models, as the setup wizard and the onboarding's local step
// both list them: which one is chosen, recommended for this machine's memory and installed at
// the chosen precision, and the line of its sizes; and the precisions both offer. Pure.
#pragma once

#include "KestrovaEngine/localengine/QuantizationTier.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

namespace vantorel {

// One offered model as its row shows it.
class ModelOptionRecord {
    Q_GADGET
    QML_VALUE_TYPE(modelOptionRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString parameterSize MEMBER parameterSize)
    Q_PROPERTY(QString sizeLine MEMBER sizeLine)
    Q_PROPERTY(bool isSelected MEMBER isSelected)
    Q_PROPERTY(bool isRecommended MEMBER isRecommended)
    Q_PROPERTY(bool isInstalled MEMBER isInstalled)
public:
    QString id;
    QString displayName;
    QString parameterSize;
    QString sizeLine;
    bool isSelected = false;
    bool isRecommended = false;
    bool isInstalled = false;
    bool operator==(const ModelOptionRecord&) const = default;
};

// One precision a model can be installed at: its raw value ("q4_K_M") and its name.
class QuantizationOptionRecord {
    Q_GADGET
    QML_VALUE_TYPE(quantizationOptionRecord)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString displayName MEMBER displayName)
public:
    QString id;
    QString displayName;
    bool operator==(const QuantizationOptionRecord&) const = default;
};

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

// One row per offered model, in offer order.
QList<ModelOptionRecord> modelOptionRows(const ModelOptionRowsInputs& inputs);
// Every precision, in offer order.
QList<QuantizationOptionRecord> quantizationOptions();

} // namespace vantorel

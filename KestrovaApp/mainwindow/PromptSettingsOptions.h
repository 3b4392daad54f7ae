// What the "Inference & Prompt Settings" sheet lists and says that depends on the settings:
// the help line per engine, which sections an engine shows, the local model choices, the
// output-limit and gate entries, the cloud providers with their placeholders, and which status
// lines read as failures. The sheet binds these to AppState's settings; it keeps no state.
// Thread rules: stateless.
#pragma once

#include "KestrovaApp/state/RecordModes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class PromptSettingsOptions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString engineHelpText(vantorel::Modes::Engine engine);
    Q_INVOKABLE static bool showsLocalModelRow(vantorel::Modes::Engine engine);
    Q_INVOKABLE static bool showsCloudSection(vantorel::Modes::Engine engine);
    // The installed chat models, or every installed tag when none of them is a chat model.
    Q_INVOKABLE static QStringList localModelChoices(const QStringList& installed);

    // {value, label} entries of the budget picker for the mode, the presets with `current`
    // among them, ascending; labels read "16,384 tokens".
    Q_INVOKABLE static QVariantList budgetOptions(vantorel::Modes::BudgetMode mode, int current);
    // {value, label} entries of the gate picker, in option order.
    Q_INVOKABLE static QVariantList thresholdOptions();

    Q_INVOKABLE static QStringList cloudProviders();
    Q_INVOKABLE static QString baseURLPlaceholder(const QString& provider);
    Q_INVOKABLE static QString apiKeyPlaceholder(const QString& provider);
    // A status line that contains "fail" or "invalid" in any letter case shows in red.
    Q_INVOKABLE static bool isFailureStatus(const QString& text);
};

} // namespace vantorel

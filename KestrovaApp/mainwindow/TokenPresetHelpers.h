// The token-limit presets and the short forms of token counts and durations that the held-
// request card and the settings sheet show ("8K", "1,500", "2m 5s", "20s–1m 5s"). Numbers use
// the default locale's digit grouping.
// Thread rules: stateless.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class TokenPresetHelpers final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `base` unchanged when it holds the value, else with the value added, sorted ascending.
    static QList<int> options(const QList<int>& base, int including);
    // The manual output-cap presets with `including` among them.
    Q_INVOKABLE static QVariantList manualCapOptions(int including);
    Q_INVOKABLE static QString compactLabel(int tokens);
    Q_INVOKABLE static QString formatDuration(int seconds);
    Q_INVOKABLE static QString formatDurationRange(int minSeconds, int maxSeconds);
    // A count with the locale's digit grouping.
    Q_INVOKABLE static QString grouped(int value);
};

} // namespace vantorel

// The sentences of the held-request card, built from the request's record: what will be
// analysed, what output and time to expect, and whether personal data is masked.
// Thread rules: stateless.
#pragma once

#include "KestrovaApp/state/RecordValues.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class PreflightCardText final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Analyzing ~1,234 input tokens across 5 sections from 2 docs · Thinking ON".
    Q_INVOKABLE static QString contextSummary(const vantorel::PendingPreflightRecord& pending);
    // "Expected output ~300–900 tokens (max cap 2,048) · Est. 20s–1m 5s".
    Q_INVOKABLE static QString expectedOutput(const vantorel::PendingPreflightRecord& pending);
    // The masking line of a cloud request ("" for a local one).
    Q_INVOKABLE static QString maskingLine(const vantorel::PendingPreflightRecord& pending);
    // Each word of the complexity label capitalised ("Deep Analysis").
    Q_INVOKABLE static QString complexityBadge(const QString& complexity);
};

} // namespace vantorel

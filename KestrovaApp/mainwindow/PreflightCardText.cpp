#include "KestrovaApp/mainwindow/PreflightCardText.h"

#include "KestrovaApp/mainwindow/TokenPresetHelpers.h"

#include <QStringList>

namespace vantorel {

namespace {

QString thinkingState(const QVariantMap& pending) {
    return pending.value(QStringLiteral("enableThinking")).toBool() ? QStringLiteral("Thinking ON")
                                                                    : QStringLiteral("Thinking OFF");
}

} // namespace

QString PreflightCardText::contextSummary(const QVariantMap& pending) {
    const QVariantMap estimate = pending.value(QStringLiteral("estimate")).toMap();
    const int inputTokens = estimate.value(QStringLiteral("inputTokens")).toInt();
    const int chunks = estimate.value(QStringLiteral("chunkCount")).toInt();
    const int documents = estimate.value(QStringLiteral("documentCount")).toInt();
    const QString tokens = TokenPresetHelpers::grouped(inputTokens);
    if (chunks == 0 && documents == 0) {
        return QStringLiteral("Analyzing ~%1 input tokens (general chat) · %2")
            .arg(tokens, thinkingState(pending));
    }
    return QStringLiteral("Analyzing ~%1 input tokens across %2 %3 from %4 %5 · %6")
        .arg(tokens, QString::number(chunks),
             chunks == 1 ? QStringLiteral("section") : QStringLiteral("sections"),
             QString::number(documents),
             documents == 1 ? QStringLiteral("doc") : QStringLiteral("docs"),
             thinkingState(pending));
}

QString PreflightCardText::expectedOutput(const QVariantMap& pending) {
    const QVariantMap e = pending.value(QStringLiteral("estimate")).toMap();
    const auto number = [&e](const char* key) {
        return TokenPresetHelpers::grouped(e.value(QLatin1String(key)).toInt());
    };
    return QStringLiteral("Expected output ~%1–%2 tokens (max cap %3) · Est. %4")
        .arg(number("expectedOutputMin"), number("expectedOutputMax"),
             number("recommendedMaxTokens"),
             TokenPresetHelpers::formatDurationRange(
                 e.value(QStringLiteral("estimatedSecondsMin")).toInt(),
                 e.value(QStringLiteral("estimatedSecondsMax")).toInt()));
}

QString PreflightCardText::maskingLine(const QVariantMap& pending) {
    if (!pending.value(QStringLiteral("estimate")).toMap().value(QStringLiteral("isCloudRequest")).toBool()) {
        return {};
    }
    if (!pending.value(QStringLiteral("obfuscateCloudPII")).toBool()) {
        return QStringLiteral("PII masking OFF — excerpts sent unmasked");
    }
    const int count = pending.value(QStringLiteral("redactedPIIEntityCount")).toInt();
    if (count < 1) {
        return QStringLiteral("PII masking ON — 0 sensitive items detected in excerpts");
    }
    return QString::number(count) + QStringLiteral(" sensitive item(s) masked locally before upload");
}

QString PreflightCardText::complexityBadge(const QString& complexity) {
    QStringList words = complexity.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words) {
        word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace vantorel

/*
 * Builds the texts of the held-request card from a pending record and its estimate. Each method
 * depends on its arguments alone and keeps no state, so the card can ask again after any change of
 * the settings.
 */
#include "KestrovaApp/mainwindow/PreflightCardText.h"

#include "KestrovaApp/mainwindow/TokenPresetHelpers.h"

#include <QStringList>

namespace vantorel {

namespace {

QString thinkingState(const PendingPreflightRecord& pending) {
    return pending.enableThinking ? QStringLiteral("Thinking ON") : QStringLiteral("Thinking OFF");
}

} // namespace

QString PreflightCardText::contextSummary(const PendingPreflightRecord& pending) {
    const int chunks = pending.estimate.chunkCount;
    const int documents = pending.estimate.documentCount;
    const QString tokens = TokenPresetHelpers::grouped(pending.estimate.inputTokens);
    // Both counts must be 0 for the general chat wording; 0 sections from 1 doc still takes the
    // longer form.
    if (chunks == 0 && documents == 0) {
        return QStringLiteral("Analyzing ~%1 input tokens (general chat) · %2")
            .arg(tokens, thinkingState(pending));
    }
    // Each noun follows its own count: 1 and 2 give "across 1 section from 2 docs".
    return QStringLiteral("Analyzing ~%1 input tokens across %2 %3 from %4 %5 · %6")
        .arg(tokens, QString::number(chunks),
             chunks == 1 ? QStringLiteral("section") : QStringLiteral("sections"),
             QString::number(documents),
             documents == 1 ? QStringLiteral("doc") : QStringLiteral("docs"),
             thinkingState(pending));
}

QString PreflightCardText::expectedOutput(const PendingPreflightRecord& pending) {
    const PreflightEstimateRecord& e = pending.estimate;
    return QStringLiteral("Expected output ~%1–%2 tokens (max cap %3) · Est. %4")
        .arg(TokenPresetHelpers::grouped(e.expectedOutputMin),
             TokenPresetHelpers::grouped(e.expectedOutputMax),
             TokenPresetHelpers::grouped(e.recommendedMaxTokens),
             TokenPresetHelpers::formatDurationRange(e.estimatedSecondsMin, e.estimatedSecondsMax));
}

// The checks run from general to specific: a request that is not for the cloud gets no line, then
// masking turned off is reported, and only then does the count matter.
QString PreflightCardText::maskingLine(const PendingPreflightRecord& pending) {
    if (!pending.estimate.isCloudRequest) {
        return {};
    }
    if (!pending.obfuscateCloudPII) {
        return QStringLiteral("PII masking OFF — excerpts sent unmasked");
    }
    const int count = pending.redactedPIIEntityCount;
    if (count < 1) {
        return QStringLiteral("PII masking ON — 0 sensitive items detected in excerpts");
    }
    return QString::number(count) + QStringLiteral(" sensitive item(s) masked locally before upload");
}

QString PreflightCardText::complexityBadge(const QString& complexity) {
    // Skipping empty parts folds repeated spaces, so "very  HIGH" becomes "Very High" and an empty
    // text stays empty.
    QStringList words = complexity.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words) {
        word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace vantorel

#include "KestrovaApp/mainwindow/TokenPresetHelpers.h"

#include "KestrovaEngine/retrieval/TokenBudgetPlanner.h"

#include <QLocale>
#include <algorithm>

namespace vantorel {

QList<int> TokenPresetHelpers::options(const QList<int>& base, int including) {
    if (base.contains(including)) {
        return base;
    }
    QList<int> result = base;
    result.append(including);
    std::sort(result.begin(), result.end());
    return result;
}

QVariantList TokenPresetHelpers::manualCapOptions(int including) {
    const auto& presets = kestrova::TokenBudgetPlanner::manualCapPresets;
    QVariantList list;
    for (int value : options(QList<int>(presets.begin(), presets.end()), including)) {
        list.append(value);
    }
    return list;
}

QString TokenPresetHelpers::compactLabel(int tokens) {
    if (tokens >= 1024 && tokens % 1024 == 0) {
        return QString::number(tokens / 1024) + QLatin1Char('K');
    }
    return grouped(tokens);
}

QString TokenPresetHelpers::formatDuration(int seconds) {
    if (seconds < 1) {
        return QStringLiteral("<1s");
    }
    if (seconds <= 59) {
        return QStringLiteral("%1s").arg(seconds);
    }
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    return rest != 0 ? QStringLiteral("%1m %2s").arg(minutes).arg(rest)
                     : QStringLiteral("%1m").arg(minutes);
}

QString TokenPresetHelpers::formatDurationRange(int minSeconds, int maxSeconds) {
    const QString low = formatDuration(minSeconds);
    const QString high = formatDuration(maxSeconds);
    return low == high ? low : low + QChar(0x2013) + high;
}

QString TokenPresetHelpers::grouped(int value) {
    return QLocale().toString(value);
}

} // namespace vantorel

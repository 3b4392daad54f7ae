#include "KestrovaApp/runs/SetupRunProgress.h"

#include <QString>

namespace vantorel {

QVariantMap setupProgressMap(const kestrova::OllamaPullProgress& progress) {
    QVariantMap map;
    map.insert(QStringLiteral("status"), QString::fromStdString(progress.status));
    if (progress.digest) {
        map.insert(QStringLiteral("digest"), QString::fromStdString(*progress.digest));
    }
    if (progress.total) {
        map.insert(QStringLiteral("total"), static_cast<qint64>(*progress.total));
    }
    if (progress.completed) {
        map.insert(QStringLiteral("completed"), static_cast<qint64>(*progress.completed));
    }
    if (const auto fraction = progress.fractionCompleted()) {
        map.insert(QStringLiteral("fractionCompleted"), *fraction);
    }
    return map;
}

} // namespace vantorel

#include "KestrovaApp/runs/SetupRunProgress.h"

#include <QString>

namespace vantorel {

SetupProgressRecord setupProgressRecord(const kestrova::OllamaPullProgress& progress) {
    SetupProgressRecord record;
    record.status = QString::fromStdString(progress.status);
    if (progress.digest) {
        record.digest = QString::fromStdString(*progress.digest);
    }
    if (progress.total) {
        record.total = static_cast<qlonglong>(*progress.total);
    }
    if (progress.completed) {
        record.completed = static_cast<qlonglong>(*progress.completed);
    }
    if (const auto fraction = progress.fractionCompleted()) {
        record.hasFraction = true;
        record.fractionCompleted = *fraction;
    }
    return record;
}

} // namespace vantorel

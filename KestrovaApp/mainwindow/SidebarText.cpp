#include "KestrovaApp/mainwindow/SidebarText.h"

namespace vantorel {

QString SidebarText::documentCount(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" doc") : QStringLiteral(" docs"));
}

QString SidebarText::documentSubtitle(const QString& fileType, qint64 pagesOrSections) {
    const QString unit = fileType == QLatin1String("pdf") ? QStringLiteral("pp") : QStringLiteral("sec");
    return fileType.toUpper() + QStringLiteral(" \u2022 ") + QString::number(pagesOrSections) +
           QLatin1Char(' ') + unit;
}

QString SidebarText::memory(double gigabytes) {
    return QString::asprintf("%.0f", gigabytes) + QStringLiteral(" GB RAM");
}

} // namespace vantorel

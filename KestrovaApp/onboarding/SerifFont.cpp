#include "KestrovaApp/onboarding/SerifFont.h"

#include <QFontDatabase>
#include <QStringList>

#include <array>

namespace vantorel {

QString preferredSerifFamily() {
    static const QString chosen = [] {
        const QStringList installed = QFontDatabase::families();
        constexpr std::array<const char*, 3> wanted = {"Georgia", "DejaVu Serif",
                                                       "Liberation Serif"};
        for (const char* family : wanted) {
            if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) {
                return QString::fromLatin1(family);
            }
        }
        return QStringLiteral("serif");
    }();
    return chosen;
}

} // namespace vantorel

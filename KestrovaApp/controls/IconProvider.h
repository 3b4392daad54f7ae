// The symbol set as tinted images, each drawn once per name, size and colour.
// A window shows a few dozen distinct icons across hundreds of rows: parsing the SVG for every
// row that is made cost the start and every list refill more than the rows themselves. The
// images live here, owned by the engine, rather than in Qt's shared pixmap cache, which keeps
// its entries (and their textures) past the last window.
// Thread rules: the engine may call requestImage() from its loader threads; the cache is locked.
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

class QQmlEngine;

namespace vantorel {

class IconProvider final : public QQuickImageProvider {
public:
    // The image source host Icon.qml names: "image://vantorelicon/NAME/RRGGBB" or ".../AARRGGBB".
    static inline const QString kProviderId = QStringLiteral("vantorelicon");

    IconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Adds one provider to the engine unless it has one.
    static void install(QQmlEngine& engine);

private:
    QMutex m_mutex;
    QHash<QString, QImage> m_images;
};

} // namespace vantorel

/*
 * Serves SVG symbols to QML as tinted images. A request is looked up in a locked cache by id and
 * size; on a miss the id is split into name and colour, and the drawn result is stored before it
 * is returned.
 */
#include "KestrovaApp/controls/IconProvider.h"

#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlEngine>

namespace vantorel {

namespace {

// Draws the symbol as Icon.qml's IconImage did: the SVG fitted into the requested size with
// its aspect kept, then every drawn pixel painted over in the colour.
QImage drawIcon(const QString& name, const QColor& color, const QSize& requestedSize) {
    QImageReader reader(QStringLiteral(":/Vantorel/icons/") + name + QStringLiteral(".svg"));
    const QSize natural = reader.size();
    if (natural.isValid() && requestedSize.width() > 0 && requestedSize.height() > 0) {
        // A 24x12 symbol asked for at 32x32 becomes 32x16; without a full requested size it keeps
        // its own.
        reader.setScaledSize(natural.scaled(requestedSize, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return image;
    }
    if (color.alpha() > 0) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // SourceIn scales the colour by the alpha already drawn, so soft edges survive and empty
        // pixels stay empty.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    return image;
}

} // namespace

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {
}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QString key = id + QLatin1Char('@') + QString::number(requestedSize.width()) +
                        QLatin1Char('x') + QString::number(requestedSize.height());
    // Held through drawing and the final copy, so `found` stays valid and concurrent requests for
    // one key draw it once.
    QMutexLocker lock(&m_mutex);
    auto found = m_images.constFind(key);
    if (found == m_images.constEnd()) {
        // "a/b/FF0000" gives name "a/b" and colour "#FF0000"; without a slash the symbol stays
        // untinted.
        const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
        const QString name = slash < 0 ? id : id.left(slash);
        const QColor color =
            slash < 0 ? QColor(Qt::transparent) : QColor(QLatin1Char('#') + id.mid(slash + 1));
        found = m_images.insert(key, drawIcon(name, color, requestedSize));
    }
    if (size) {
        *size = found->size();
    }
    return *found;
}

void IconProvider::install(QQmlEngine& engine) {
    if (!engine.imageProvider(kProviderId)) {
        // The engine takes ownership of the provider.
        engine.addImageProvider(kProviderId, new IconProvider);
    }
}

} // namespace vantorel

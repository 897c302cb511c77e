#include "platform/screencopy.h"

#include "platform/failure.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

void copyScreen(const QRect &source, QPixmap &picture, QWidget *standIn)
{
    QScreen *screen = QGuiApplication::screenAt(source.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw Failure(QStringLiteral("Out of system resources"));

    // Only the part of the rectangle that lies on the desktop can be read; the rest of the
    // picture is white.
    const QRect onDesktop = source & screen->virtualGeometry();
    QPixmap pixels;
    QPoint offset = onDesktop.topLeft() - source.topLeft();
    if (!onDesktop.isEmpty()) {
        // grabWindow(0, ...) reads the whole desktop, in coordinates relative to this screen.
        const QPoint from = onDesktop.topLeft() - screen->geometry().topLeft();
        pixels = screen->grabWindow(0, from.x(), from.y(), onDesktop.width(), onDesktop.height());
        if (pixels.isNull() && standIn) {
            pixels = standIn->grab();
            offset = {};
        }
        if (pixels.isNull())
            throw Failure(QStringLiteral("Out of system resources"));
    }

    const qreal ratio = pixels.isNull() ? screen->devicePixelRatio() : pixels.devicePixelRatio();
    const QSize size = (QSizeF(source.size()) * ratio).toSize(); // physical pixels
    if (picture.isNull() || picture.size() != size) {
        picture = QPixmap(size);
        picture.fill(Qt::white);
    }
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (pixels.size() != size)
        painter.fillRect(picture.rect(), Qt::white);
    if (!pixels.isNull()) {
        pixels.setDevicePixelRatio(1.0);
        painter.drawPixmap(offset * ratio, pixels);
    }
}

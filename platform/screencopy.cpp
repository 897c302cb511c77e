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

    // grabWindow(0, ...) reads the whole desktop, in coordinates relative to this screen.
    const QPoint onScreen = source.topLeft() - screen->geometry().topLeft();
    QPixmap pixels = screen->grabWindow(0, onScreen.x(), onScreen.y(), source.width(),
                                        source.height());
    QPoint offset(std::max(0, -onScreen.x()), std::max(0, -onScreen.y()));
    if (pixels.isNull() && standIn) {
        pixels = standIn->grab();
        offset = {};
    }
    if (pixels.isNull())
        throw Failure(QStringLiteral("Out of system resources"));

    const qreal ratio = pixels.devicePixelRatio();
    const QSize size = (QSizeF(source.size()) * ratio).toSize();
    if (picture.isNull() || picture.size() != size) {
        picture = QPixmap(size);
        picture.fill(Qt::white);
    }
    pixels.setDevicePixelRatio(1.0);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (pixels.size() != size) // part of the rectangle lies off the screen: white there
        painter.fillRect(picture.rect(), Qt::white);
    painter.drawPixmap(offset * ratio, pixels);
}

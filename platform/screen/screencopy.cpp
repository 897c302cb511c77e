// SPDX-License-Identifier: MIT
#include "platform/screen/screencopy.h"

#include "platform/failure/failure.h"
#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cmath>

void copyScreen(const QRect &source, QPixmap &picture, QWidget *standIn)
{
    // The screen that holds the browser, and so its scale: with screens of different scales,
    // Qt's logical layout of them has gaps where no screen is found.
    QScreen *screen = standIn ? standIn->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(source.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw Failure(QStringLiteral("Out of system resources"));

    // The rectangle in device pixels, from the window's origin where it is known: its edges
    // fall where the window's content is drawn, at a fractional scale a pixel narrower or
    // wider than its logical size says.
    const qreal ratio = screen->devicePixelRatio();
    const QPoint screenOrigin = screen->geometry().topLeft();
    QPoint origin = screenOrigin;
    QRectF inOrigin = QRectF(source.translated(-screenOrigin));
    if (standIn) {
        const QWidget *window = standIn->window();
        if (const auto windowOrigin = deviceContentOrigin(window)) {
            origin = *windowOrigin;
            inOrigin = QRectF(source.translated(-window->mapToGlobal(QPoint())));
        }
    }
    const QPoint topLeft = (inOrigin.topLeft() * ratio).toPoint();
    const QPoint bottomRight =
        ((inOrigin.topLeft() + QPointF(source.width(), source.height())) * ratio).toPoint();
    const QRect deviceSource(origin + topLeft, origin + bottomRight - QPoint(1, 1));

    // Only the part of the rectangle that lies on the desktop can be read; the rest of the
    // picture is white.
    const QRect onDesktop = deviceSource & deviceDesktop();
    QPixmap pixels;
    QPoint offset = onDesktop.topLeft() - deviceSource.topLeft();
    if (!onDesktop.isEmpty()) {
        // Each way of reading in turn, the closest to what the user sees first; a way that
        // cannot hold the site is not tried (a screen that reads black is not null).
        if (screenIsReadable()) {
            // grabWindow(0, ...) reads the whole desktop, in logical coordinates relative to
            // this screen: read the logical pixels around the rectangle and cut it out exactly.
            const QPoint relative = onDesktop.topLeft() - screenOrigin;
            const int left = int(std::floor(relative.x() / ratio));
            const int top = int(std::floor(relative.y() / ratio));
            const int right = int(std::ceil((relative.x() + onDesktop.width()) / ratio));
            const int bottom = int(std::ceil((relative.y() + onDesktop.height()) / ratio));
            const QPixmap read = screen->grabWindow(0, left, top, right - left, bottom - top);
            if (!read.isNull()) {
                const QRect wanted(relative - (QPointF(left, top) * ratio).toPoint(),
                                   onDesktop.size());
                // At whole scales the read is the rectangle itself.
                pixels = wanted == read.rect() ? read : read.copy(wanted);
            }
        } else if (standIn) {
            // The page's own pixels, where the X server keeps no screen (Xwayland).
            const QImage own = deviceWindowPixels(standIn->window(), onDesktop);
            if (!own.isNull())
                pixels = QPixmap::fromImage(own);
        }
        if (pixels.isNull() && standIn) {
            pixels = standIn->grab();
            offset = {};
        }
        if (pixels.isNull())
            throw Failure(QStringLiteral("Out of system resources"));
    }

    // The picture keeps the screen's pixels and says how many there are to a logical pixel,
    // so that it is shown at the browser's size, sharp, at any scale.
    const QSize size = deviceSource.size();
    if (pixels.size() == size) {
        // The whole picture read: taken as it is, not drawn again.
        picture = pixels;
        picture.setDevicePixelRatio(ratio);
        return;
    }
    if (picture.isNull() || picture.size() != size)
        picture = QPixmap(size);
    picture.setDevicePixelRatio(1.0); // drawn into in device pixels
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(picture.rect(), Qt::white);
        if (!pixels.isNull()) {
            pixels.setDevicePixelRatio(1.0);
            painter.drawPixmap(offset, pixels);
        }
    }
    picture.setDevicePixelRatio(ratio);
}

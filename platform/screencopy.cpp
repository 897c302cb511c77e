// SPDX-License-Identifier: MIT
#include "platform/screencopy.h"

#include "platform/failure.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

QRect deviceGeometry(const QScreen *screen)
{
    // Each screen's logical geometry starts where its device pixels start.
    return QRect(screen->geometry().topLeft(),
                 screen->geometry().size() * screen->devicePixelRatio());
}

// Where a window's content lies on the X screen, in device pixels. Qt's own position of a
// window is in logical pixels, rounded: at scales like 1.5 and 2 a window manager puts a
// window between two of them, and the copy would be a pixel off.
std::optional<QPoint> deviceOrigin(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->testAttribute(Qt::WA_WState_Created))
        return {};
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!reply)
        return {};
    QPoint origin(reply->dst_x, reply->dst_y);
    free(reply);
    // A window drawn through OpenGL (the browser's) is drawn from its bottom edge up, at the
    // height its logical size gives: where the window is a device pixel shorter than that (a
    // frame can leave half a logical pixel), its content starts a pixel higher.
    const QWindow *handle = window->windowHandle();
    if (handle && handle->surfaceType() == QSurface::OpenGLSurface) {
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, xcb_window_t(window->winId())), nullptr);
        if (geometry)
            origin.ry() += geometry->height - qRound(window->height() * window->devicePixelRatio());
        free(geometry);
    }
    return origin;
}

} // namespace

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
        if (const auto windowOrigin = deviceOrigin(window)) {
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
    QRect desktop;
    for (const QScreen *each : QGuiApplication::screens())
        desktop |= deviceGeometry(each);
    const QRect onDesktop = deviceSource & desktop;
    QPixmap pixels;
    QPoint offset = onDesktop.topLeft() - deviceSource.topLeft();
    if (!onDesktop.isEmpty()) {
        // grabWindow(0, ...) reads the whole desktop, in logical coordinates relative to this
        // screen: read the logical pixels around the rectangle and cut it out exactly.
        const QPoint relative = onDesktop.topLeft() - screenOrigin;
        const int left = int(std::floor(relative.x() / ratio));
        const int top = int(std::floor(relative.y() / ratio));
        const int right = int(std::ceil((relative.x() + onDesktop.width()) / ratio));
        const int bottom = int(std::ceil((relative.y() + onDesktop.height()) / ratio));
        const QPixmap read = screen->grabWindow(0, left, top, right - left, bottom - top);
        if (!read.isNull()) {
            const QPoint readOrigin = (QPointF(left, top) * ratio).toPoint();
            pixels = read.copy(QRect(relative - readOrigin, onDesktop.size()));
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
    if (picture.isNull() || picture.size() != size)
        picture = QPixmap(size);
    picture.setDevicePixelRatio(1.0); // drawn into in device pixels
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (pixels.size() != size)
            painter.fillRect(picture.rect(), Qt::white);
        if (!pixels.isNull()) {
            pixels.setDevicePixelRatio(1.0);
            painter.drawPixmap(offset, pixels);
        }
    }
    picture.setDevicePixelRatio(ratio);
}

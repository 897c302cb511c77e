// SPDX-License-Identifier: MIT
#include "platform/handoff.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

xcb_connection_t *x11Connection(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return x11->connection();
}

// Where a shown window's client area lies on the X screen, in device pixels, as the X server
// has it now: Qt's own position is logical and rounded (a device pixel off at scales like 1.5
// and 2), may lag behind a drag, and counts as the frame's corner while Qt does not yet know
// the frame.
std::optional<QPoint> deviceClientOrigin(const QWidget *window)
{
    xcb_connection_t *connection = x11Connection(window);
    if (!connection || !window->isVisible())
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!reply)
        return {};
    const QPoint origin(reply->dst_x, reply->dst_y);
    free(reply);
    return origin;
}

// Moves a window's client area to a point of the X screen in device pixels; a window manager
// places a window of static gravity, as Qt gives those placed by their client area, by it.
void moveDeviceClient(const QWidget *window, QPoint origin)
{
    xcb_connection_t *connection = x11Connection(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    // Some window managers (icewm) place a window it maps by the position in its size hints,
    // where Qt writes its own: the exact one goes there too.
    xcb_get_property_reply_t *property =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr);
    if (property && property->format == 32 && xcb_get_property_value_length(property) >= 3 * 4) {
        // flags, x, y, ...
        const auto *words = static_cast<const uint32_t *>(xcb_get_property_value(property));
        std::vector<uint32_t> hints(words, words + xcb_get_property_value_length(property) / 4);
        hints[1] = uint32_t(origin.x());
        hints[2] = uint32_t(origin.y());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(hints.size()), hints.data());
    }
    free(property);
    const uint32_t position[] = {uint32_t(origin.x()), uint32_t(origin.y())};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection);
}

// Puts a window that is not shown with its client area at a point of the X screen in device
// pixels. Qt gives it static gravity, placed by its client area, so the window manager maps it
// there and draws the frame around it.
void placeDeviceClient(QWidget *window, QPoint origin)
{
    window->winId(); // the native window, before it is mapped
    xcb_connection_t *connection = x11Connection(window);
    if (!connection || !window->windowHandle())
        return;
    // Qt moves a hidden widget's native window only as it shows it, and only when its own
    // idea of the window's place differs from the widget's: given now, it is not sent again
    // over the exact one.
    window->windowHandle()->setGeometry(window->geometry());
    moveDeviceClient(window, origin);
}

} // namespace

void pageHandOff(QWidget *from, QWidget *to, const std::function<void()> &prepare)
{
    // All pages wear the same frame: the target's client area goes where the leaving page's
    // is, and so its frame where the leaving page's frame is, whether Qt knows the frame yet
    // or not. On X the corner is carried in device pixels; a leaving page that is already
    // hidden gives its last position as Qt has it.
    const std::optional<QPoint> device = deviceClientOrigin(from);
    to->setGeometry(QRect(from->geometry().topLeft(), to->size()));
    if (device && !to->isVisible())
        placeDeviceClient(to, *device);
    if (prepare)
        prepare();
    to->show();
    // Qt writes its own, rounded, position into the size hints as it shows a window, and some
    // window managers (icewm) map a window there: the exact one goes after it.
    if (device)
        moveDeviceClient(to, *device);
    to->raise();
    to->activateWindow();
    from->hide();
}

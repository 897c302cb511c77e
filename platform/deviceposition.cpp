// SPDX-License-Identifier: MIT
#include "platform/deviceposition.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace {

// Reads and sets window positions over Qt's own xcb connection, past Qt's logical coordinates.
// Each public function asks x11Connection first, and a null answer ends it at once. The replies
// xcb returns are heap blocks that the caller must free.
xcb_connection_t *x11Connection(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // winId() would create a native window where there is none yet, so callers go on to it only
    // once one exists.
    if (!x11 || !window->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return x11->connection();
}

} // namespace

std::optional<QPoint> deviceClientOrigin(const QWidget *window)
{
    xcb_connection_t *connection = x11Connection(window);
    if (!connection || !window->isVisible())
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Asks where the client's corner (0, 0) lies on the root window; waiting for the reply costs a
    // round trip to the server.
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!reply)
        return {};
    const QPoint origin(reply->dst_x, reply->dst_y);
    free(reply);
    return origin;
}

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
    // Words 1 and 2 are overwritten below, so at least 12 bytes must be there. A 72-byte property
    // gives 18 words, and all but x and y go back as read.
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
    // A negative coordinate wraps in the cast, -5 to 4294967291, and keeps the bits X reads as
    // signed.
    const uint32_t position[] = {uint32_t(origin.x()), uint32_t(origin.y())};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection);
}

bool waitUntilWithdrawn(const QWidget *window, int limitMs)
{
    xcb_connection_t *connection = x11Connection(window);
    if (!connection || window->isVisible())
        return true;
    // The 1 looks the atom up only if it already exists, so asking does not create it.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 8, "WM_STATE"), nullptr);
    const xcb_atom_t wmState = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    if (wmState == XCB_ATOM_NONE) // no window manager ever ran here
        return true;
    const auto id = xcb_window_t(window->winId());
    const QDeadlineTimer deadline(limitMs);
    // The property is read before the deadline is checked, so even a limit of 0 gets one look.
    for (;;) {
        xcb_get_property_reply_t *state = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, wmState, wmState, 0, 1), nullptr);
        // A failed request gives no reply and a missing property an empty one; both count as
        // withdrawn.
        const bool withdrawn =
            !state || xcb_get_property_value_length(state) < 4 ||
            *static_cast<const uint32_t *>(xcb_get_property_value(state)) == 0; // WithdrawnState
        free(state);
        if (withdrawn)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

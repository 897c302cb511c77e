// SPDX-License-Identifier: MIT
#pragma once

#include <QGuiApplication>
#include <QSize>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

// The questions the tests ask the X server themselves, in one place, on the connection they
// choose: Qt's, for a window of the test's own process, or one of their own to a virtual
// desktop's display. The program's own questions stay in platform/x11*. Whether the test runs
// on X at all is windowSystem()'s to say (platform/screen/windowsystem.h).
namespace xquery {

// Qt's connection to the X server; null off X.
inline xcb_connection_t *qtConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t rootWindow(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The window a window is a child of: the root window, or a window manager's frame. None when
// the window is gone.
inline xcb_window_t parentOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_NONE);
    std::free(tree);
    return parent;
}

// A window's size as the X server has it now, in device pixels; none when it is gone.
inline std::optional<QSize> size(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return std::nullopt;
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    return size;
}

// An atom by its name, made if no client has made it yet.
inline xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace xquery

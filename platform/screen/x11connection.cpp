// SPDX-License-Identifier: MIT
#include "platform/screen/x11connection.h"

#include "platform/screen/windowsystem.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace x11 {

// The program's connection to the X server; on X only.
xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The connection to the X server for a window that has its X window; none otherwise.
xcb_connection_t *connectionFor(const QWidget *window)
{
    if (windowSystem() != WindowSystem::X11 || !window->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return connection();
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool viewable(xcb_connection_t *connection, xcb_window_t id)
{
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
}

// The window's parent: the root's own window, or a window manager's frame. None when gone.
xcb_window_t parentOf(xcb_connection_t *connection, xcb_window_t id)
{
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    free(tree);
    return parent;
}

// An atom by its name; none while no client has made it (then no window carries it).
xcb_atom_t existingAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

std::optional<QPoint> rootPosition(xcb_connection_t *connection, xcb_window_t id)
{
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, rootWindow(connection), 0, 0),
        nullptr);
    if (!reply)
        return {};
    const QPoint origin(reply->dst_x, reply->dst_y);
    free(reply);
    return origin;
}

} // namespace x11

// SPDX-License-Identifier: MIT
#pragma once

// What the X layer's files share: the program's connection to the X server and the few
// questions every part of it asks. Inside platform/ only.

#include <QPoint>

#include <xcb/xcb.h>

#include <optional>

class QWidget;

namespace x11 {

// The program's connection to the X server; on X only.
xcb_connection_t *connection();
// The connection for a window that has its X window; none otherwise (off X, not yet created).
xcb_connection_t *connectionFor(const QWidget *window);
xcb_window_t rootWindow(xcb_connection_t *connection);
bool viewable(xcb_connection_t *connection, xcb_window_t id);
// The window's parent: the root's own window, or a window manager's frame. None when gone.
xcb_window_t parentOf(xcb_connection_t *connection, xcb_window_t id);
// An atom by its name; none while no client has made it (then no window carries it).
xcb_atom_t existingAtom(xcb_connection_t *connection, const char *name);
std::optional<QPoint> rootPosition(xcb_connection_t *connection, xcb_window_t id);

} // namespace x11

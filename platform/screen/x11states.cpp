// SPDX-License-Identifier: MIT
#include "platform/screen/x11.h"

#include "platform/screen/x11connection.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>

// The window manager's states of a window (_NET_WM_STATE), as a pager reads and asks them.

using namespace x11;

// Reads and changes a window's stretched states through the window manager's protocol. Reading
// takes the list of atoms stored on the window itself; changing sends messages to the root window
// and returns without waiting for the outcome. Both look atoms up by name without creating them,
// and give up when the state atom does not exist.
bool isStretchedByWindowManager(const QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    // A null connection also yields no atom, so the one test below covers both cases before the
    // connection is used.
    const xcb_atom_t stateAtom =
        connection ? existingAtom(connection, "_NET_WM_STATE") : xcb_atom_t(XCB_ATOM_NONE);
    if (stateAtom == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t *property =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(window->winId()),
                                                stateAtom, XCB_ATOM_ATOM, 0, 32),
                               nullptr);
    bool stretched = false;
    // A window without the property gives a reply of format 0, and so counts as not stretched.
    if (property && property->format == 32) {
        const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(property));
        // The length is in bytes and an atom takes four: 12 bytes are 3 states.
        const int count = xcb_get_property_value_length(property) / 4;
        for (const char *name : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                 "_NET_WM_STATE_FULLSCREEN"}) {
            const xcb_atom_t atom = existingAtom(connection, name);
            stretched |=
                atom != XCB_ATOM_NONE && std::find(states, states + count, atom) != states + count;
        }
    }
    free(property);
    return stretched;
}

void askNormalState(const QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return;
    // As a pager asks it (_NET_WM_STATE, to the root window): remove, two states at a time.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // Names the window to change; the event itself goes to the root.
    message.window = xcb_window_t(window->winId());
    message.type = existingAtom(connection, "_NET_WM_STATE");
    if (message.type == XCB_ATOM_NONE)
        return;
    // One message has room for two states, so three states take two messages.
    const std::pair<const char *, const char *> pairs[] = {
        {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {"_NET_WM_STATE_FULLSCREEN", nullptr}};
    for (const auto &[first, second] : pairs) {
        message.data.data32[0] = 0; // remove
        message.data.data32[1] = existingAtom(connection, first);
        message.data.data32[2] = second ? existingAtom(connection, second) : 0;
        message.data.data32[3] = 1; // from an application
        // These masks deliver the event to clients that selected either on the root, as a window
        // manager does.
        xcb_send_event(connection, 0, rootWindow(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
    }
    // Sending has no reply to wait for, so without the flush the messages could stay in xcb's
    // buffer.
    xcb_flush(connection);
}

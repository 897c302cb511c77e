// SPDX-License-Identifier: MIT
#include "platform/screen/framingfilter.h"

#include <QByteArray>

FramingFilter::FramingFilter(std::unique_ptr<XServer> server) : m_server(std::move(server)) {}

std::optional<QRect> FramingFilter::reportedGeometry(xcb_window_t id) const
{
    const auto geometry = m_reported.constFind(id);
    return geometry == m_reported.cend() ? std::nullopt : std::make_optional(*geometry);
}

bool FramingFilter::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    if (type != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The window manager's own reports (sent ones: the type's high bit is set) give the
    // place on the screen, and Qt takes them as they are.
    switch (event->response_type) {
    case XCB_CONFIGURE_NOTIFY | 0x80: {
        const auto *report = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (m_server->isTopLevel(report->window))
            m_reported[report->window] = QRect(report->x, report->y, report->width, report->height);
        return false;
    }
    case XCB_UNMAP_NOTIFY:
        // Shown again, a window is placed anew.
        m_reported.remove(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window);
        return false;
    case XCB_MAP_NOTIFY: {
        // On the screen, a window is placed by the window manager, which reports it.
        const xcb_window_t id = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window;
        m_requested.remove(id);
        keepHeld(id);
        return false;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        if (!m_server->isTopLevel(reparent->window))
            return false;
        const bool framed = reparent->parent != m_server->root();
        m_framed[reparent->window] = framed;
        if (!framed)
            keepHeld(reparent->window);
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t id = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        m_framed.remove(id);
        m_reported.remove(id);
        m_requested.remove(id);
        m_held.remove(id);
        return false;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const xcb_window_t id =
            reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
        if (!m_server->isTopLevel(id))
            return false;
        // Qt asks the X server where a reported window stands now, and a window manager
        // may have taken the window into a frame since, one not yet placed. A report made
        // while the window was the root's child gives its place on the screen itself: Qt
        // takes it so.
        if (!m_framed.value(id)) {
            // A window manager carries out the moves and sizes of a window not on the
            // screen one request at a time, in its own time: until the program's last
            // move is done, a report gives a place the window is about to leave (the new
            // size at the old place), and Qt would place and size the window for it. The
            // reports are taken in the order they were made, whatever the window manager
            // has done since.
            const auto *report = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            const auto requested = m_requested.constFind(id);
            if (requested != m_requested.cend()) {
                if (*requested != QPoint(report->x, report->y))
                    return true;
                m_requested.erase(requested);
            }
            event->response_type |= 0x80;
            return false;
        }
        // In a frame not yet on the screen, the window stands at the frame's first corner
        // for now: the window manager reports the place it chooses.
        return !m_server->isViewable(id);
    }
    default:
        return false;
    }
}

// A window manager that lags behind the program carries out a quick hide and show in its
// own order, and may act on requests since made void: it may take a window shown again for
// withdrawn, and leave it unmapped with the root (icewm drops a map request made while the
// window was in the frame it is taking down), or map a window hidden again before it had
// mapped it. The window is mapped again, or withdrawn again, for the window manager to
// take it on or let it go as the program last asked. Events come late too: the X server is
// asked how the window stands now.
void FramingFilter::keepHeld(xcb_window_t id)
{
    const auto held = m_held.constFind(id);
    if (held == m_held.cend())
        return;
    // The program has changed its mind.
    if (!m_server->isTopLevel(id) || m_server->isShown(id) != *held) {
        m_held.erase(held);
        return;
    }
    const std::optional<uint8_t> state = m_server->mapState(id);
    if (!state)
        return;
    const bool mapped = *state != XCB_MAP_STATE_UNMAPPED;
    if (!*held && mapped)
        m_server->withdraw(id);
    else if (*held && !mapped && m_server->parent(id) == m_server->root())
        m_server->map(id);
}

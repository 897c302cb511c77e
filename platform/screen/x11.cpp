// SPDX-License-Identifier: MIT
#include "platform/screen/x11.h"

#include "platform/screen/windowsystem.h"
#include "platform/screen/x11connection.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace x11;

// Rewrites a window's size hints (WM_NORMAL_HINTS) as Qt last set them, when there are at
// least `words` of them: flags, x, y, width, height, minimum width and height, maximum width
// and height, width and height steps, ...
template <class Edit>
void editNormalHints(xcb_connection_t *connection, xcb_window_t id, int words, Edit edit)
{
    xcb_get_property_reply_t *property =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr);
    if (property && property->format == 32 &&
        xcb_get_property_value_length(property) >= words * 4) {
        const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(property));
        std::vector<uint32_t> hints(value, value + xcb_get_property_value_length(property) / 4);
        edit(hints);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(hints.size()), hints.data());
    }
    free(property);
}

// Follows which of the program's top-level windows a window manager has taken into a frame,
// and so whether the X server's reports on a window's place count from the screen's corner or
// from the frame's; and where the window manager last reported each shown window.
class FramingFilter : public QAbstractNativeEventFilter
{
public:
    static FramingFilter *instance()
    {
        static auto *filter = new FramingFilter;
        return filter;
    }

    std::optional<QPoint> reportedPlace(xcb_window_t id) const
    {
        const auto place = m_reported.constFind(id);
        return place == m_reported.cend() ? std::nullopt : std::make_optional(*place);
    }

    // The program has asked for a window not on the screen to be moved there.
    void movingTo(xcb_window_t id, QPoint place) { m_requested[id] = place; }

    // The program showed or hid a window while the window manager was behind: what it does
    // late must leave the window so, until the program shows or hides it again.
    void hold(xcb_window_t id, bool shown) { m_held[id] = shown; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // The window manager's own reports (sent ones: the type's high bit is set) give the
        // place on the screen, and Qt takes them as they are.
        switch (event->response_type) {
        case XCB_CONFIGURE_NOTIFY | 0x80: {
            const auto *report = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (isTopLevel(report->window))
                m_reported[report->window] = QPoint(report->x, report->y);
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
            if (!isTopLevel(reparent->window))
                return false;
            const bool framed = reparent->parent != rootWindow(x11::connection());
            m_framed[reparent->window] = framed;
            if (!framed)
                keepHeld(reparent->window);
            return false;
        }
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t id =
                reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
            m_framed.remove(id);
            m_reported.remove(id);
            m_requested.remove(id);
            m_held.remove(id);
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const xcb_window_t id =
                reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
            if (!isTopLevel(id))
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
            return !viewable(x11::connection(), id);
        }
        default:
            return false;
        }
    }

private:
    static const QWindow *topLevel(xcb_window_t id)
    {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        const auto found =
            std::find_if(windows.cbegin(), windows.cend(), [id](const QWindow *window) {
                return window->handle() && xcb_window_t(window->winId()) == id;
            });
        return found == windows.cend() ? nullptr : *found;
    }

    static bool isTopLevel(xcb_window_t id) { return topLevel(id); }

    // A window manager that lags behind the program carries out a quick hide and show in its
    // own order, and may act on requests since made void: it may take a window shown again for
    // withdrawn, and leave it unmapped with the root (icewm drops a map request made while the
    // window was in the frame it is taking down), or map a window hidden again before it had
    // mapped it. The window is mapped again, or withdrawn again, for the window manager to
    // take it on or let it go as the program last asked. Events come late too: the X server is
    // asked how the window stands now.
    void keepHeld(xcb_window_t id)
    {
        const auto held = m_held.constFind(id);
        if (held == m_held.cend())
            return;
        const QWindow *window = topLevel(id);
        if (!window || window->isVisible() != *held) { // the program has changed its mind
            m_held.erase(held);
            return;
        }
        xcb_connection_t *connection = x11::connection();
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, id), nullptr);
        if (!attributes)
            return;
        const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        free(attributes);
        if (!*held && mapped)
            withdraw(connection, id);
        else if (*held && !mapped && parentOf(connection, id) == rootWindow(connection))
            xcb_map_window(connection, id);
        xcb_flush(connection);
    }

    // As a client withdraws a window: unmaps it and tells the window manager so.
    static void withdraw(xcb_connection_t *connection, xcb_window_t id)
    {
        xcb_unmap_window(connection, id);
        xcb_unmap_notify_event_t notice = {};
        notice.response_type = XCB_UNMAP_NOTIFY;
        notice.event = rootWindow(connection);
        notice.window = id;
        xcb_send_event(connection, 0, notice.event,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&notice));
    }

    QHash<xcb_window_t, bool> m_framed;
    // The window manager's reports (sent ones) since each window was last shown.
    QHash<xcb_window_t, QPoint> m_reported;
    // The program's last move of each window not on the screen, until it is carried out.
    QHash<xcb_window_t, QPoint> m_requested;
    // Windows the program showed (true) or hid while the window manager was behind.
    QHash<xcb_window_t, bool> m_held;
};

} // namespace

void takePlacesAsReported()
{
    static bool installed = false;
    if (installed || windowSystem() != WindowSystem::X11)
        return;
    installed = true;
    qGuiApp->installNativeEventFilter(FramingFilter::instance());
}

std::optional<QSize> deviceFrame(const QWidget *window)
{
    if (windowSystem() != WindowSystem::X11)
        return std::nullopt;
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return QSize();
    const xcb_atom_t extentsAtom = existingAtom(connection, "_NET_FRAME_EXTENTS");
    if (extentsAtom == XCB_ATOM_NONE)
        return QSize();
    xcb_get_property_reply_t *property =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(window->winId()),
                                                extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr);
    QSize frame;
    if (property && property->format == 32 && xcb_get_property_value_length(property) == 16) {
        // left, right, top, bottom
        const auto *extents = static_cast<const uint32_t *>(xcb_get_property_value(property));
        frame = QSize(int(extents[0] + extents[1]), int(extents[2] + extents[3]));
    }
    free(property);
    return frame;
}

void setDeviceClientSize(const QWidget *window, QSize size)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    // Qt sizes a window in whole logical pixels, and its size hints hold the window manager to
    // them: the size, the smallest and largest size, and steps of a logical pixel. The window
    // is sized here again and those hints put right, the rest of Qt's hints kept.
    editNormalHints(connection, id, 11, [size](std::vector<uint32_t> &hints) {
        const uint32_t minimum = 1 << 4, maximum = 1 << 5;
        hints[0] |= minimum | maximum;
        hints[3] = hints[5] = hints[7] = uint32_t(size.width());
        hints[4] = hints[6] = hints[8] = uint32_t(size.height());
        hints[9] = hints[10] = 1;
    });
    const uint32_t extent[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         extent);
    xcb_flush(connection);
}

std::optional<QSize> deviceClientSize(const QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return {};
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, xcb_window_t(window->winId())), nullptr);
    std::optional<QSize> size;
    if (geometry)
        size = QSize(geometry->width, geometry->height);
    free(geometry);
    return size;
}

std::optional<QPoint> deviceClientOrigin(const QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection || !window->isVisible())
        return {};
    return rootPosition(connection, xcb_window_t(window->winId()));
}

std::optional<QPoint> reportedDeviceClientOrigin(const QWidget *window)
{
    if (!connectionFor(window) || !window->isVisible())
        return {};
    return FramingFilter::instance()->reportedPlace(xcb_window_t(window->winId()));
}

std::optional<QPoint> deviceContentOrigin(const QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return {};
    const auto id = xcb_window_t(window->winId());
    std::optional<QPoint> origin = rootPosition(connection, id);
    if (!origin)
        return {};
    // A window drawn through OpenGL is drawn from its bottom edge up, at the height its
    // logical size gives: where the window is a device pixel shorter than that (a frame can
    // leave half a logical pixel), its content starts a pixel higher.
    const QWindow *handle = window->windowHandle();
    if (handle && handle->surfaceType() == QSurface::OpenGLSurface) {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        if (geometry)
            origin->ry() +=
                geometry->height - qRound(window->height() * window->devicePixelRatio());
        free(geometry);
    }
    return origin;
}

bool isViewable(const QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    return connection && viewable(connection, xcb_window_t(window->winId()));
}

void moveDeviceClient(const QWidget *window, QPoint origin)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    // Some window managers (icewm) place a window they map by the position in its size hints,
    // where Qt writes its own: the exact one goes there too.
    editNormalHints(connection, id, 3, [origin](std::vector<uint32_t> &hints) {
        hints[1] = uint32_t(origin.x());
        hints[2] = uint32_t(origin.y());
    });
    if (!viewable(connection, id))
        FramingFilter::instance()->movingTo(id, origin);
    const uint32_t position[] = {uint32_t(origin.x()), uint32_t(origin.y())};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection);
}

void holdAgainstLateWindowManager(const QWidget *window)
{
    if (connectionFor(window))
        FramingFilter::instance()->hold(xcb_window_t(window->winId()), window->isVisible());
}

bool waitUntilWithdrawn(const QWidget *window, int limitMs)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection || window->isVisible())
        return true;
    const xcb_atom_t wmState = existingAtom(connection, "WM_STATE");
    if (wmState == XCB_ATOM_NONE) // no window manager ever ran here
        return true;
    const auto id = xcb_window_t(window->winId());
    const QDeadlineTimer deadline(limitMs);
    for (;;) {
        xcb_get_property_reply_t *state = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, wmState, wmState, 0, 1), nullptr);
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

// SPDX-License-Identifier: MIT
#include "platform/screen/x11.h"

#include "platform/screen/framingfilter.h"
#include "platform/screen/windowsystem.h"
#include "platform/screen/x11connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The X server on the program's connection; the program's top-level windows by Qt's.
class ConnectedXServer : public FramingFilter::XServer
{
public:
    bool isTopLevel(xcb_window_t id) const override { return topLevel(id); }

    bool isShown(xcb_window_t id) const override
    {
        const QWindow *window = topLevel(id);
        return window && window->isVisible();
    }

    xcb_window_t root() const override { return rootWindow(connection()); }

    bool isViewable(xcb_window_t id) const override { return viewable(connection(), id); }

    std::optional<uint8_t> mapState(xcb_window_t id) const override
    {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), id), nullptr);
        if (!attributes)
            return {};
        const uint8_t state = attributes->map_state;
        free(attributes);
        return state;
    }

    xcb_window_t parent(xcb_window_t id) const override { return parentOf(connection(), id); }

    void map(xcb_window_t id) override
    {
        xcb_map_window(connection(), id);
        xcb_flush(connection());
    }

    // As a client withdraws a window: unmaps it and tells the window manager so.
    void withdraw(xcb_window_t id) override
    {
        xcb_connection_t *connection = x11::connection();
        xcb_unmap_window(connection, id);
        xcb_unmap_notify_event_t notice = {};
        notice.response_type = XCB_UNMAP_NOTIFY;
        notice.event = rootWindow(connection);
        notice.window = id;
        xcb_send_event(connection, 0, notice.event,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&notice));
        xcb_flush(connection);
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
};

FramingFilter *framingFilter()
{
    static auto *filter = new FramingFilter(std::make_unique<ConnectedXServer>());
    return filter;
}

} // namespace

void takePlacesAsReported()
{
    static bool installed = false;
    if (installed || windowSystem() != WindowSystem::X11)
        return;
    installed = true;
    // Qt drops a window's ConfigureNotify when a newer one for the same window is queued behind
    // it, before any filter sees it: on a busy machine the window manager's report of a page it
    // has just framed was lost behind its next change (a maximize asked right away), and the page
    // was put back where it stood before it was framed. Qt merges mouse moves no more either;
    // nothing on the pages is held up by a stream of them.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    qGuiApp->installNativeEventFilter(framingFilter());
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

std::optional<QRect> reportedDeviceClientGeometry(const QWidget *window)
{
    if (!connectionFor(window) || !window->isVisible())
        return {};
    return framingFilter()->reportedGeometry(xcb_window_t(window->winId()));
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
        framingFilter()->movingTo(id, origin);
    const uint32_t position[] = {uint32_t(origin.x()), uint32_t(origin.y())};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection);
}

void holdAgainstLateWindowManager(const QWidget *window)
{
    if (connectionFor(window))
        framingFilter()->hold(xcb_window_t(window->winId()), window->isVisible());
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

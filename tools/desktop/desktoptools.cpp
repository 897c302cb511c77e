// SPDX-License-Identifier: MIT
// The tools that look at a virtual desktop and drive it as a user does: xdotool, wmctrl,
// xwininfo, xprop, import.
#include "tools/desktop/desktop.h"

#include "tools/desktop/xquery.h"
#include "tools/driver/wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdlib>

void VirtualDesktop::restPointer() const
{
    run(QStringLiteral("xdotool"), {"mousemove", "0", "0"});
}

QString VirtualDesktop::run(const QString &program, const QStringList &arguments,
                            int timeoutMs) const
{
    QProcess process;
    endWithThisProcess(process);
    process.setProcessEnvironment(m_toolEnvironment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString VirtualDesktop::waitForWindow(const QString &title, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids = run(QStringLiteral("xdotool"),
                                {"search", "--onlyvisible", "--name",
                                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))},
                                3000);
        // Only a window the window manager has taken on (framed it) answers to it, where there
        // is one.
        const QString id = ids.split(QLatin1Char('\n')).first();
        if (!id.isEmpty() &&
            (m_setup.windowManager.isEmpty() ||
             run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"}).contains('=')))
            return id;
        runEventLoop(100);
    }
    return {};
}

QString VirtualDesktop::waitForActiveWindow(const QString &title, int timeoutMs) const
{
    QString id;
    const bool active = waitUntil(
        [&] {
            id = waitForWindow(title, 1000);
            return !id.isEmpty() && run(QStringLiteral("xdotool"), {"getwindowfocus"}) == id;
        },
        timeoutMs);
    return active ? id : QString();
}

bool VirtualDesktop::isWindowVisible(const QString &title) const
{
    return !run(QStringLiteral("xdotool"),
                {"search", "--onlyvisible", "--name",
                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))},
                3000)
                .isEmpty();
}

bool VirtualDesktop::closeWindow(const QString &title) const
{
    const QString id = waitForWindow(title);
    if (id.isEmpty())
        return false;
    if (!m_setup.windowManager.isEmpty()) {
        run(QStringLiteral("wmctrl"), {"-i", "-c", id});
        return true;
    }
    // No window manager to ask: send the window the request its close box would.
    xcb_connection_t *connection = xcb_connect(qPrintable(m_display), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [connection](const char *name) { return xquery::atom(connection, name); };
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id.toUInt();
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // A round trip before hanging up: the X server drops the requests of a client that hung up
    // before it read them, and on a busy machine it often reads late. (Xlib's XCloseDisplay,
    // which the tools use, makes the same round trip.)
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return true;
}

QRect VirtualDesktop::clientGeometry(const QString &id) const
{
    const QString info = run(QStringLiteral("xwininfo"), {"-id", id});
    const auto field = [&info](const char *name) {
        const QRegularExpression pattern(
            QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return pattern.match(info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

QRect VirtualDesktop::outerGeometry(const QString &id) const
{
    const QRect client = clientGeometry(id);
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QString extents = run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"});
    const QStringList numbers = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    if (numbers.size() != 4)
        return client;
    return client.adjusted(-numbers[0].trimmed().toInt(), -numbers[2].trimmed().toInt(),
                           numbers[1].trimmed().toInt(), numbers[3].trimmed().toInt());
}

void VirtualDesktop::click(const QString &id, QPoint point) const
{
    run(QStringLiteral("xdotool"), {"mousemove", "--window", id, QString::number(point.x()),
                                    QString::number(point.y()), "click", "1"});
}

bool VirtualDesktop::drag(const QString &id, QPoint offset) const
{
    const QRect client = clientGeometry(id);
    const QRect outer = outerGeometry(id);
    const QPoint from(outer.left() + outer.width() / 3, (outer.top() + client.top()) / 2);
    const QPoint to = from + offset;
    if (m_setup.isGnome()) {
        // Mutter draws its frames and takes the pointer from its own input devices, which
        // a headless session has none of: the move is asked of it as a pager asks it
        // (_NET_MOVERESIZE_WINDOW), by the client area's corner (static gravity).
        const QPoint corner = client.topLeft() + offset;
        run(QStringLiteral("wmctrl"),
            {"-i", "-r", id, "-e",
             QStringLiteral("10,%1,%2,-1,-1").arg(corner.x()).arg(corner.y())});
        return waitUntil([&] { return clientGeometry(id).topLeft() == client.topLeft() + offset; },
                         DueWaitMs);
    }
    const auto at = [](QPoint p) {
        return QStringList{QString::number(p.x()), QString::number(p.y())};
    };
    // In steps, as a hand moves: window managers start a move only past a threshold.
    run(QStringLiteral("xdotool"), QStringList{"mousemove"} + at(from) +
                                       QStringList{"mousedown", "1", "sleep", "0.2", "mousemove"} +
                                       at(from + offset / 2) +
                                       QStringList{"sleep", "0.2", "mousemove"} + at(to) +
                                       QStringList{"sleep", "0.2", "mouseup", "1"});
    return waitUntil([&] { return clientGeometry(id).topLeft() == client.topLeft() + offset; },
                     DueWaitMs);
}

pagelayout::DeviceClient VirtualDesktop::deviceClient(const QString &id) const
{
    const QRect client = clientGeometry(id);
    return {client.size(), m_setup.scale(m_setup.monitorAt(client.center()))};
}

void VirtualDesktop::press(const QString &id, Page page, const QString &component) const
{
    click(id, deviceClient(id).centre(page, component));
}

void VirtualDesktop::clickForward(const QString &id, Page page) const
{
    press(id, page, QStringLiteral("btnNext"));
}

void VirtualDesktop::clickBack(const QString &id, Page page) const
{
    press(id, page, QStringLiteral("btnPrev"));
}

bool VirtualDesktop::waitForForwardLook(const QString &id, Page page, bool enabled,
                                        int timeoutMs) const
{
    const qreal scale = deviceClient(id).scale;
    const auto looks = [&, looksEnabled = enabled] {
        const QImage shot = screenshot(id);
        const QRect button =
            pagelayout::DeviceClient{shot.size(), scale}.place(page, QStringLiteral("btnNext"));
        // Dark text on a light face; a window not yet painted reads all black.
        int dark = 0, light = 0;
        for (int y = button.top(); y <= button.bottom() && y < shot.height(); ++y) {
            for (int x = button.left(); x <= button.right() && x < shot.width(); ++x) {
                const int grey = qGray(shot.pixel(x, y));
                dark += grey < 80;
                light += grey > 180;
            }
        }
        const int area = button.width() * button.height();
        return light > area / 2 && (dark > 20 * scale * scale) == looksEnabled && dark < area / 4;
    };
    QElapsedTimer clock;
    clock.start();
    while (!looks()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        // A screenshot costs a core for a moment: no faster, on a machine the tests share.
        runEventLoop(500);
    }
    return true;
}

bool VirtualDesktop::isMapped(const QString &id) const
{
    return run(QStringLiteral("xwininfo"), {"-id", id}).contains(QLatin1String("IsViewable"));
}

void VirtualDesktop::typeAddress(const QString &id, const QUrl &address) const
{
    if (m_setup.windowManager.isEmpty()) {
        // Nothing here activates a window: the keys go where the program put the focus.
        run(QStringLiteral("xdotool"), {"key", "ctrl+a"});
        run(QStringLiteral("xdotool"), {"type", "--delay", "5", address.toString()});
        run(QStringLiteral("xdotool"), {"key", "Return"});
        return;
    }
    run(QStringLiteral("xdotool"), {"windowactivate", "--sync", id});
    // The keys go where the focus is: into the address box.
    press(id, Page::Address, QStringLiteral("url"));
    run(QStringLiteral("xdotool"), {"key", "--window", id, "ctrl+a"});
    run(QStringLiteral("xdotool"), {"type", "--window", id, "--delay", "5", address.toString()});
    run(QStringLiteral("xdotool"), {"key", "--window", id, "Return"});
}

QImage VirtualDesktop::screenshot(const QString &id) const
{
    QProcess import;
    endWithThisProcess(import);
    import.setProcessEnvironment(m_toolEnvironment);
    import.start(QStringLiteral("import"), {"-window", id, "png:-"});
    if (!import.waitForFinished(DueWaitMs))
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

QImage VirtualDesktop::screen() const
{
    return screenshot(QStringLiteral("root"))
        .copy(QRect(QPoint(0, 0), m_setup.screen))
        .convertToFormat(QImage::Format_RGB32);
}

QRect VirtualDesktop::pageOnScreen(const QImage &screen) const
{
    QRect page;
    for (int y = 0; y < screen.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = y < PointerCorner ? PointerCorner : 0; x < screen.width(); ++x)
            if ((line[x] | 0xff000000) != WaylandBackground)
                page |= QRect(x, y, 1, 1);
    }
    return page;
}

void VirtualDesktop::clickOnScreen(QPoint point) const
{
    run(QStringLiteral("xdotool"),
        {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    restPointer();
}

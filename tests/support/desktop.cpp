// SPDX-License-Identifier: MIT
#include "desktop.h"

#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef TORNIVO_EXECUTABLE_PATH
#define TORNIVO_EXECUTABLE_PATH ""
#endif

void endWithThisProcess(QProcess &process, int signal)
{
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent, signal] {
        prctl(PR_SET_PDEATHSIG, signal);
        // The test program may have ended before the request was made.
        if (getppid() != parent)
            _exit(1);
    });
}

QList<QRect> DesktopSetup::monitorGeometries() const
{
    if (stacked) {
        int top = screen.height();
        for (const QSize &monitor : monitors)
            top -= monitor.height();
        QList<QRect> geometries{QRect(0, 0, screen.width(), top)};
        for (const QSize &monitor : monitors) {
            geometries << QRect(QPoint(0, top), monitor);
            top += monitor.height();
        }
        return geometries;
    }
    int left = screen.width();
    for (const QSize &monitor : monitors)
        left -= monitor.width();
    QList<QRect> geometries{
        QRect(0, 0, left, firstMonitorHeight > 0 ? firstMonitorHeight : screen.height())};
    for (const QSize &monitor : monitors) {
        geometries << QRect(QPoint(left, 0), monitor);
        left += monitor.width();
    }
    return geometries;
}

int DesktopSetup::monitorAt(QPoint point) const
{
    const QList<QRect> geometries = monitorGeometries();
    for (int i = 0; i < geometries.size(); ++i)
        if (geometries[i].contains(point))
            return i;
    return 0;
}

int DesktopSetup::centreMonitor() const
{
    return monitorAt(QRect(QPoint(0, 0), screen).center());
}

qreal DesktopSetup::scale(int monitor) const
{
    if (!screenScaleFactors.isEmpty())
        return screenScaleFactors.split(QLatin1Char(';'))
            .value(monitor)
            .section(QLatin1Char('='), -1)
            .toDouble();
    return scaleFactor.isEmpty() ? 1.0 : scaleFactor.toDouble();
}

qreal DesktopSetup::scale() const
{
    return scale(centreMonitor());
}

bool DesktopSetup::isSupported() const
{
    if (isGnome())
        return !QStandardPaths::findExecutable(QStringLiteral("mutter")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty();
    return !isWayland() || QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                         QStringLiteral("/platforms/libqwayland-generic.so"));
}

QStringList DesktopSetup::names()
{
    return {"openbox",
            "scale-2",
            "scale-1.5",
            "two-monitors",
            "stacked-monitors",
            "mixed-scales",
            "mixed-scales-a",
            "mixed-scales-b",
            "thick-frame",
            "thick-frame-scale-2",
            "thick-frame-scale-1.5",
            "no-wm",
            "wayland",
            "gnome"};
}

DesktopSetup DesktopSetup::named(const QString &name)
{
    DesktopSetup setup;
    if (name == QLatin1String("scale-2")) {
        setup.screen = {2560, 2048};
        setup.scaleFactor = QStringLiteral("2");
    } else if (name == QLatin1String("scale-1.5")) {
        setup.screen = {1920, 1536};
        setup.scaleFactor = QStringLiteral("1.5");
    } else if (name == QLatin1String("two-monitors")) {
        // Centred on the whole desktop, the pages would straddle the border at x 1280.
        setup.screen = {2304, 1024};
        setup.monitors = {QSize(1024, 768)};
    } else if (name == QLatin1String("stacked-monitors")) {
        // One above the other: centred on the whole desktop, half a page on each.
        setup.screen = {1920, 2160};
        setup.monitors = {QSize(1920, 1080)};
        setup.stacked = true;
    } else if (name == QLatin1String("mixed-scales")) {
        setup.screen = {3840, 2048};
        setup.monitors = {QSize(1280, 1024)};
        setup.screenScaleFactors = QStringLiteral("monitor-1=2;monitor-2=1");
    } else if (name == QLatin1String("mixed-scales-a")) {
        // The desktop's centre just right of the border, on the monitor of scale 1.
        setup.screen = {1920 + 2048, 1536};
        setup.monitors = {QSize(2048, 1536)};
        setup.screenScaleFactors = QStringLiteral("monitor-1=1.5;monitor-2=1");
    } else if (name == QLatin1String("mixed-scales-b")) {
        // A lower primary monitor of scale 1 beside one of scale 2, which holds the centre.
        setup.screen = {1600 + 2560, 1600};
        setup.firstMonitorHeight = 1200;
        setup.monitors = {QSize(2560, 1600)};
        setup.screenScaleFactors = QStringLiteral("monitor-1=1;monitor-2=2");
    } else if (name == QLatin1String("thick-frame")) {
        setup.windowManager = QStringLiteral("icewm");
    } else if (name == QLatin1String("thick-frame-scale-2")) {
        // A frame of odd widths: the client's device size and position fall between logical
        // pixels.
        setup = named(QStringLiteral("scale-2"));
        setup.windowManager = QStringLiteral("icewm");
    } else if (name == QLatin1String("thick-frame-scale-1.5")) {
        setup = named(QStringLiteral("scale-1.5"));
        setup.windowManager = QStringLiteral("icewm");
    } else if (name == QLatin1String("fluxbox")) {
        // A window manager that carries out a maximize whatever a window's size hints say.
        setup.windowManager = QStringLiteral("fluxbox");
    } else if (name == QLatin1String("no-wm")) {
        setup.windowManager.clear();
    } else if (name == QLatin1String("wayland")) {
        setup.windowManager = QStringLiteral("weston");
    } else if (name == QLatin1String("gnome")) {
        setup.windowManager = QStringLiteral("mutter");
    } else {
        return setup;
    }
    setup.name = name;
    return setup;
}

DesktopSetup DesktopSetup::current()
{
    return named(qEnvironmentVariable("TORNIVO_TEST_DESKTOP", QStringLiteral("openbox")));
}

VirtualDesktop::VirtualDesktop(const DesktopSetup &setup)
    : m_setup(setup), m_environment(QProcessEnvironment::systemEnvironment())
{
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "TORNIVO_TEST_DESKTOP"})
        m_environment.remove(QString::fromLatin1(name));
    if (!m_setup.scaleFactor.isEmpty())
        m_environment.insert(QStringLiteral("QT_SCALE_FACTOR"), m_setup.scaleFactor);
    if (!m_setup.screenScaleFactors.isEmpty())
        m_environment.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), m_setup.screenScaleFactors);
    if (m_setup.isWayland())
        startWayland();
    else if (m_setup.isGnome())
        startGnome();
    else
        startX();
}

// How long a display, a window manager or a compositor may take to start: seconds when idle, but
// a machine busy with other builds and tests may hold one back for much longer, while nothing is
// wrong. A start that takes longer says which part did not come.
static constexpr int StartMs = 60000;

bool VirtualDesktop::waitUntil(const std::function<bool()> &condition, int timeoutMs) const
{
    // An event-loop wait: a test's own web server in this process goes on answering.
    return waitFor(condition, timeoutMs);
}

bool VirtualDesktop::startXServer(QSize screen)
{
    // The server picks a free display number itself and tells it on its standard output, so
    // that many tests can start desktops at once.
    m_server = std::make_unique<QProcess>();
    endWithThisProcess(*m_server);
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    m_server->start(QStringLiteral("Xvfb"),
                    {"-displayfd", "1", "-screen", "0", geometry, "-nolisten", "tcp", "-noreset"});
    if (!waitUntil([this] { return m_server->canReadLine(); }, StartMs)) {
        qWarning("Xvfb did not tell its display number within %d s", StartMs / 1000);
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(m_server->readLine()).trimmed();
    m_toolEnvironment = m_environment;
    m_toolEnvironment.insert(QStringLiteral("DISPLAY"), m_display);
    m_toolEnvironment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_toolEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return true;
}

void VirtualDesktop::startX()
{
    if (!startXServer(m_setup.screen))
        return;
    m_environment = m_toolEnvironment;

    if (!m_setup.monitors.isEmpty()) {
        // RandR monitors on Xvfb's one output, which keeps the whole screen, so that the
        // pointer reaches every monitor (it is kept within outputs): the first, primary,
        // monitor-1 from the left edge, the others right of it, named monitor-2 on.
        const auto monitor = [](QRect r) {
            return QStringLiteral("%1/%2x%3/%4+%5+%6")
                .arg(r.width())
                .arg(r.width() / 4)
                .arg(r.height())
                .arg(r.height() / 4)
                .arg(r.x())
                .arg(r.y());
        };
        const QList<QRect> geometries = m_setup.monitorGeometries();
        run("xrandr", {"--setmonitor", "*monitor-1", monitor(geometries[0]), "screen"});
        for (int i = 1; i < geometries.size(); ++i)
            run("xrandr", {"--setmonitor", QStringLiteral("monitor-%1").arg(i + 1),
                           monitor(geometries[i]), "none"});
        // Only once the monitors are in place may the program start.
        const int count = int(m_setup.monitors.size()) + 1;
        if (!waitUntil(
                [&] {
                    return run("xrandr", {"--listmonitors"})
                        .startsWith(QStringLiteral("Monitors: %1").arg(count));
                },
                StartMs)) {
            qWarning("xrandr did not set up %d monitors within %d s", count, StartMs / 1000);
            return;
        }
    }

    if (m_setup.windowManager.isEmpty()) {
        m_ready = true;
        return;
    }
    m_windowManager = std::make_unique<QProcess>();
    endWithThisProcess(*m_windowManager);
    m_windowManager->setProcessEnvironment(m_environment);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    if (m_setup.windowManager == QLatin1String("openbox")) {
        m_windowManager->start(QStringLiteral("openbox"), {"--sm-disable"});
    } else {
        // fluxbox writes its settings into a folder under HOME at start: one of its own.
        m_runtime = std::make_unique<QTemporaryDir>();
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("HOME"), m_runtime->path());
        m_windowManager->setProcessEnvironment(environment);
        m_windowManager->start(m_setup.windowManager, {});
    }
    // The window manager is ready once it has claimed the screen.
    m_ready = waitUntil([this] { return !run(QStringLiteral("wmctrl"), {"-m"}, 2000).isEmpty(); },
                        StartMs);
    if (!m_ready)
        qWarning("%s did not claim the screen within %d s", qPrintable(m_setup.windowManager),
                 StartMs / 1000);
}

// On Wayland the compositor draws the pointer into its output, wherever it last was: it rests
// in the top-left corner, and what is drawn in this square there is not looked at.
static constexpr int PointerCorner = 48;

void VirtualDesktop::startWayland()
{
    if (!startXServer(m_setup.screen))
        return;
    m_runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_runtime->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A plain background to find the pages on, no panel, nothing that fades in or out.
    const QString config = m_runtime->filePath(QStringLiteral("weston.ini"));
    QFile ini(config);
    if (!ini.open(QIODevice::WriteOnly))
        return;
    ini.write(QStringLiteral("[shell]\n"
                             "background-color=0x%1\n"
                             "panel-position=none\n"
                             "locking=false\n"
                             "animation=none\n"
                             "close-animation=none\n"
                             "startup-animation=none\n"
                             "focus-animation=none\n")
                  .arg(WaylandBackground, 8, 16, QLatin1Char('0'))
                  .toLatin1());
    ini.close();

    QProcessEnvironment compositor = m_toolEnvironment;
    compositor.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    m_windowManager = std::make_unique<QProcess>();
    endWithThisProcess(*m_windowManager);
    m_windowManager->setProcessEnvironment(compositor);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    const QString name = QStringLiteral("wayland-tornivo");
    m_windowManager->start(QStringLiteral("weston"),
                           {"--backend=x11-backend.so", "--socket=" + name, "--idle-time=0",
                            "--config=" + config,
                            QStringLiteral("--width=%1").arg(m_setup.screen.width()),
                            QStringLiteral("--height=%1").arg(m_setup.screen.height())});

    // The socket by its full path: a program keeps a runtime folder of its own.
    const QString socket = m_runtime->filePath(name);
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    m_environment.remove(QStringLiteral("DISPLAY"));

    QString window;
    if (!waitUntil(
            [&] {
                window = run(QStringLiteral("xdotool"),
                             {"search", "--onlyvisible", "--class", "^Weston Compositor$"}, 2000);
                return QFile::exists(socket) && !window.isEmpty();
            },
            StartMs)) {
        qWarning("weston did not show its window and socket within %d s", StartMs / 1000);
        return;
    }
    // The keys go to the compositor's window, whatever the pointer does.
    run(QStringLiteral("xdotool"), {"windowfocus", "--sync", window});
    restPointer();
    // Ready once the shell has drawn the background.
    m_ready = waitUntil(
        [this] {
            const QImage shot = screen();
            return !shot.isNull() && pageOnScreen(shot).isEmpty();
        },
        StartMs);
    if (!m_ready)
        qWarning("weston's shell did not draw its background within %d s", StartMs / 1000);
}

void VirtualDesktop::startGnome()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_runtime->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Mutter starts its X server only where the X sockets' folder is open to all, as a system
    // makes it at boot; an X server started before may have made it with the umask's mode.
    const QString sockets = QStringLiteral("/tmp/.X11-unix");
    if (QFileInfo(sockets).ownerId() == getuid())
        ::chmod(qPrintable(sockets), 01777);

    QProcessEnvironment compositor = m_environment;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
        compositor.remove(QString::fromLatin1(name));
    compositor.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());

    // A session bus of its own, which ends with the test.
    m_bus = std::make_unique<QProcess>();
    endWithThisProcess(*m_bus);
    m_bus->setProcessEnvironment(compositor);
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!waitUntil([this] { return m_bus->canReadLine(); }, StartMs)) {
        qWarning("dbus-daemon did not tell its address within %d s", StartMs / 1000);
        return;
    }
    compositor.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                      QString::fromLatin1(m_bus->readLine()).trimmed());

    m_windowManager = std::make_unique<QProcess>();
    endWithThisProcess(*m_windowManager);
    m_windowManager->setProcessEnvironment(compositor);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->start(
        QStringLiteral("mutter"),
        {"--headless", "--wayland", "--virtual-monitor",
         QStringLiteral("%1x%2").arg(m_setup.screen.width()).arg(m_setup.screen.height())});
    // It picks a free X display itself and names it among its first messages.
    const QRegularExpression displayLine(QStringLiteral("Using public X11 display (:\\d+)"));
    QString log;
    if (!waitUntil(
            [&] {
                log += QString::fromUtf8(m_windowManager->readAllStandardError());
                m_display = displayLine.match(log).captured(1);
                return !m_display.isEmpty() || m_windowManager->state() == QProcess::NotRunning;
            },
            StartMs) ||
        m_display.isEmpty()) {
        qWarning("mutter did not start its X server:\n%s", qPrintable(log));
        return;
    }
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    const QStringList authority =
        QDir(m_runtime->path())
            .entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);

    m_toolEnvironment = m_environment;
    m_toolEnvironment.insert(QStringLiteral("DISPLAY"), m_display);
    if (!authority.isEmpty())
        m_toolEnvironment.insert(QStringLiteral("XAUTHORITY"),
                                 m_runtime->filePath(authority.first()));
    m_toolEnvironment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_toolEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // The program gets what a GNOME session gives a program started from its menu: both
    // displays, and no choice of Qt's platform made for it.
    m_environment = m_toolEnvironment;
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                         m_runtime->filePath(QStringLiteral("wayland-0")));
    m_environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));

    m_ready = waitUntil(
        [this] { return run(QStringLiteral("wmctrl"), {"-m"}, 2000).contains("Mutter"); }, StartMs);
    if (!m_ready)
        qWarning("mutter did not claim the screen within %d s", StartMs / 1000);
}

void VirtualDesktop::restPointer() const
{
    run(QStringLiteral("xdotool"), {"mousemove", "0", "0"});
}

VirtualDesktop::~VirtualDesktop()
{
    for (auto *process : {m_windowManager.get(), m_server.get(), m_bus.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }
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
    const QString id = waitForWindow(title, 30000);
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
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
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
                         30000);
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
                     30000);
}

pagelayout::DeviceClient VirtualDesktop::deviceClient(const QString &id) const
{
    const QRect client = clientGeometry(id);
    return {client.size(), m_setup.scale(m_setup.monitorAt(client.center()))};
}

void VirtualDesktop::press(const QString &id, const QString &page, const QString &component) const
{
    click(id, deviceClient(id).centre(page, component));
}

void VirtualDesktop::clickForward(const QString &id, const QString &page) const
{
    press(id, page, QStringLiteral("btnNext"));
}

void VirtualDesktop::clickBack(const QString &id, const QString &page) const
{
    press(id, page, QStringLiteral("btnPrev"));
}

bool VirtualDesktop::waitForForwardLook(const QString &id, const QString &page, bool enabled,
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
    press(id, QStringLiteral("address"), QStringLiteral("url"));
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
    if (!import.waitForFinished(60000))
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

TornivoProcess::TornivoProcess(const VirtualDesktop &desktop, const QProcessEnvironment &extra,
                               const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = desktop.environment();
    for (const auto &[name, value] : m_folders.variables())
        environment.insert(QString::fromLatin1(name), value);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folders.path("runtime"));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folders.path("work"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Its browser engine's processes end with it.
    endWithThisProcess(m_process, SIGKILL);
    m_process.start(program.isEmpty() ? QStringLiteral(TORNIVO_EXECUTABLE_PATH) : program,
                    arguments);
}

TornivoProcess::~TornivoProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TornivoProcess::finished(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs))
        return true;
    // A program that does not end is a fault to be found: say where every thread of it
    // stands, and what it printed.
    QProcess gdb;
    endWithThisProcess(gdb);
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {"-p", QString::number(m_process.processId()), "-batch", "-ex",
                                      "thread apply all bt"});
    gdb.waitForFinished(120000);
    qWarning("The program (process %lld) has not ended after %d ms. It printed:\n%s\n"
             "Its threads:\n%s",
             m_process.processId(), timeoutMs, m_process.readAll().constData(),
             gdb.readAll().constData());
    return false;
}

QList<qint64> TornivoProcess::browserProcesses() const
{
    // They are told apart from other runs' by the working folder they inherited: the engine
    // writes its processes' titles over their environments, which may leave nothing there.
    const QString work = QFileInfo(m_folders.path("work")).canonicalFilePath();
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("QtWebEngineProcess"))
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath() == work)
            found << pid;
    }
    return found;
}

int runOnTestDesktop(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("TORNIVO_TEST_DESKTOP") ||
        qEnvironmentVariableIsSet("TORNIVO_ON_TEST_DESKTOP"))
        return -1;
    QCoreApplication app(argc, argv);
    const DesktopSetup setup = DesktopSetup::current();
    if (!setup.isSupported()) {
        std::printf("SKIP: Qt's Wayland plugin is not installed\n");
        return 0;
    }
    VirtualDesktop desktop(setup);
    if (!desktop.isReady()) {
        std::fprintf(stderr, "FAIL: the desktop %s did not start\n", qPrintable(setup.name));
        return 1;
    }
    QProcessEnvironment environment = desktop.environment();
    environment.insert(QStringLiteral("TORNIVO_TEST_DESKTOP"), setup.name);
    environment.insert(QStringLiteral("TORNIVO_ON_TEST_DESKTOP"), QStringLiteral("1"));
    // Tests that make the window manager lag behind stop and resume it.
    environment.insert(QStringLiteral("TORNIVO_TEST_WINDOW_MANAGER"),
                       QString::number(desktop.windowManagerProcessId()));
    QProcess test;
    endWithThisProcess(test, SIGKILL);
    test.setProcessEnvironment(environment);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    test.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    if (!test.waitForFinished(-1) || test.exitStatus() != QProcess::NormalExit)
        return 1;
    return test.exitCode();
}

// SPDX-License-Identifier: MIT
// A virtual desktop's servers: the X server, the window manager, the Wayland compositor.
#include "tools/desktop/desktop.h"

#include "tools/driver/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!waitUntil([this] { return m_server->canReadLine(); }, DueWaitMs)) {
        qWarning("Xvfb did not tell its display number within %d s", DueWaitMs / 1000);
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
                DueWaitMs)) {
            qWarning("xrandr did not set up %d monitors within %d s", count, DueWaitMs / 1000);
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
                        DueWaitMs);
    if (!m_ready)
        qWarning("%s did not claim the screen within %d s", qPrintable(m_setup.windowManager),
                 DueWaitMs / 1000);
}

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
            DueWaitMs)) {
        qWarning("weston did not show its window and socket within %d s", DueWaitMs / 1000);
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
        DueWaitMs);
    if (!m_ready)
        qWarning("weston's shell did not draw its background within %d s", DueWaitMs / 1000);
    // A weston just started on X takes the first click in its window for itself: no client is
    // told of it. One on the bare background, where it does nothing, so that a test's first
    // click reaches the page it is aimed at.
    clickOnScreen(QPoint(1, 1));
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
    if (!waitUntil([this] { return m_bus->canReadLine(); }, DueWaitMs)) {
        qWarning("dbus-daemon did not tell its address within %d s", DueWaitMs / 1000);
        return;
    }
    compositor.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                      QString::fromLatin1(m_bus->readLine()).trimmed());

    // Into a file: a pipe that nobody reads while the test runs would stop mutter once full.
    const QString log = m_runtime->filePath(QStringLiteral("mutter.log"));
    const auto messages = [log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // It picks a free X display itself and names it among its first messages. It takes a
    // display by its lock file, and an X server started with -displayfd beside it (another
    // test's) takes one by binding its socket first and locking it after: mutter then finds
    // the socket of the display it locked taken and ends. It is started again, three times
    // at most.
    const QRegularExpression displayLine(QStringLiteral("Using public X11 display (:\\d+)"));
    for (int attempt = 0; attempt < 3 && m_display.isEmpty(); ++attempt) {
        m_windowManager = std::make_unique<QProcess>();
        endWithThisProcess(*m_windowManager);
        m_windowManager->setProcessEnvironment(compositor);
        m_windowManager->setStandardOutputFile(QProcess::nullDevice());
        m_windowManager->setStandardErrorFile(log);
        m_windowManager->start(
            QStringLiteral("mutter"),
            {"--headless", "--wayland", "--virtual-monitor",
             QStringLiteral("%1x%2").arg(m_setup.screen.width()).arg(m_setup.screen.height())});
        waitUntil(
            [&] {
                m_display = displayLine.match(messages()).captured(1);
                return !m_display.isEmpty() || m_windowManager->state() == QProcess::NotRunning;
            },
            DueWaitMs);
        if (!m_display.isEmpty())
            break;
        // Another X server bound that display's socket and has not locked it yet: started at
        // once, mutter would take the same display again. Once that server holds the lock,
        // mutter takes another.
        static const QRegularExpression taken(
            QStringLiteral("Failed to bind X11 socket.*/tmp/\\.X11-unix/X(\\d+)"));
        const QRegularExpressionMatch bound = taken.match(messages());
        if (!bound.hasMatch())
            break;
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(bound.captured(1));
        waitUntil([&] { return isHeldLock(lock); }, DueWaitMs);
    }
    if (m_display.isEmpty()) {
        qWarning("mutter did not start its X server:\n%s", qPrintable(messages()));
        return;
    }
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
    if (!m_setup.platform.isEmpty())
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), m_setup.platform);

    m_ready =
        waitUntil([this] { return run(QStringLiteral("wmctrl"), {"-m"}, 2000).contains("Mutter"); },
                  DueWaitMs);
    if (!m_ready)
        qWarning("mutter did not claim the screen within %d s", DueWaitMs / 1000);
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

bool VirtualDesktop::isHeldLock(const QString &path)
{
    // As X servers write it: the holder's process id. One left by a server that ended is no
    // one's.
    QFile lock(path);
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    const qint64 holder = lock.readAll().trimmed().toLongLong();
    return holder > 0 && ::kill(pid_t(holder), 0) == 0;
}

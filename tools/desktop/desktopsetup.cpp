// SPDX-License-Identifier: MIT
// The catalogue of desktops the tests run on.
#include "tools/desktop/desktopsetup.h"

#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>

// Turns a desktop's name into a filled-in DesktopSetup and answers questions about its monitors
// and scales. current() takes the name from the environment and named() sets the fields; the other
// methods work from those fields at each call, so nothing is cached. A monitor is known by its
// index in monitorGeometries(), and screenScaleFactors must list its entries in that same order.
// The centre monitor's index in turn picks the scale that scale() gives without an argument.
QList<QRect> DesktopSetup::monitorGeometries() const
{
    if (stacked) {
        // The first monitor gets the height the others leave: in "stacked-monitors" 2160 - 1080 =
        // 1080, so the second starts at y 1080.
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
    // Only the first monitor's height can differ from the screen's by firstMonitorHeight. In
    // "mixed-scales-b" it is 1600 x 1200 on a screen 1600 high, so the strip below it belongs to
    // no monitor.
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
    // A point on a border belongs to one monitor alone, as contains() counts a rectangle's last
    // pixel but not the one after: in "two-monitors" x 1279 is on the first, 1280 on the second.
    const QList<QRect> geometries = monitorGeometries();
    for (int i = 0; i < geometries.size(); ++i)
        if (geometries[i].contains(point))
            return i;
    return 0;
}

int DesktopSetup::centreMonitor() const
{
    // QRect's centre rounds down: for a height of 2160 it is y 1079, the last row of the upper
    // monitor in "stacked-monitors", so index 0.
    return monitorAt(QRect(QPoint(0, 0), screen).center());
}

qreal DesktopSetup::scale(int monitor) const
{
    // Entries are picked by position and the name before "=" is not compared: monitor 1 of
    // "monitor-1=1.5;monitor-2=1" gives 1. An index beyond the entries gives 0, not 1. When this
    // list is set, scaleFactor is not looked at.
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
    const bool waylandPlugin = QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                             QStringLiteral("/platforms/libqwayland-generic.so"));
    // The plugin matters under mutter only when the program itself is to be a Wayland client;
    // plain "gnome" leaves platform empty and needs just the two executables.
    if (isGnome())
        return !QStandardPaths::findExecutable(QStringLiteral("mutter")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty() &&
               (platform != QLatin1String("wayland") || waylandPlugin);
    return !isWayland() || waylandPlugin;
}

QStringList DesktopSetup::names()
{
    // A desktop needs its entry here and its branch in named(); "fluxbox" has only the branch.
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
        // The screen grows with the scale, so the logical size stays that of the default: 2560 x
        // 2048 at 2 is 1280 x 1024.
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
        // The border is at x 3968 - 2048 = 1920 and the centre at x 1983.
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
    } else if (name == QLatin1String("gnome-wayland")) {
        setup.windowManager = QStringLiteral("mutter");
        setup.platform = QStringLiteral("wayland");
    } else {
        // "openbox" itself also ends here, with the defaults. An unknown name is not kept: the
        // setup returned calls itself "openbox".
        return setup;
    }
    // Set last, because the thick-frame variants start from another named setup and would
    // otherwise keep its name.
    setup.name = name;
    return setup;
}

DesktopSetup DesktopSetup::current()
{
    // A variable that is set but empty does not get the default here, yet still ends as openbox
    // through named()'s fallback.
    return named(qEnvironmentVariable("TORNIVO_TEST_DESKTOP", QStringLiteral("openbox")));
}

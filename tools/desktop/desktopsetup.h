// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// What a virtual desktop is like: the screen, its monitors, the scale the program runs at and
// the window manager. The tests run on each of the desktops listed by names().
struct DesktopSetup
{
    QString name = QStringLiteral("openbox");
    QSize screen{1280, 1024};
    // Further RandR monitors right of the first (or below it, stacked), each of its own size
    // and scale ("" keeps the program's); the first monitor is the rest of the screen's width,
    // as high as firstMonitorHeight or the whole screen (stacked: the rest of its height, as
    // wide as the screen).
    QList<QSize> monitors;
    int firstMonitorHeight = 0;
    bool stacked = false;
    // The program's QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS; empty: unset.
    QString scaleFactor;
    QString screenScaleFactors;
    // "openbox", "icewm", "" for none, or "weston": a Wayland compositor, shown in a window
    // of an X display of its own, where the tests' tools drive it; or "mutter": GNOME's
    // compositor, headless, with the X server it runs for X programs (a rootless Xwayland,
    // whose root window holds no pixels), where the tools drive the program as on X.
    QString windowManager = QStringLiteral("openbox");
    // The Qt platform the program is started on ("wayland" beside mutter's X server); empty:
    // the program's own choice.
    QString platform;

    bool isWayland() const { return windowManager == QLatin1String("weston"); }
    bool isGnome() const { return windowManager == QLatin1String("mutter"); }
    // Whether the program can run on this desktop here (Qt's Wayland plugin may be missing).
    bool isSupported() const;
    // The monitors in device pixels, the first (primary) one first.
    QList<QRect> monitorGeometries() const;
    // The monitor that holds a point of the screen; the first one outside them all.
    int monitorAt(QPoint point) const;
    // The monitor that holds the desktop's centre, where the pages open, wholly on it.
    int centreMonitor() const;
    // The device pixels to a logical pixel on a monitor, and on the centre monitor. Qt gives a
    // window the scale of the monitor that holds its centre.
    qreal scale(int monitor) const;
    qreal scale() const;

    // The desktops a user drives a whole run on; named() knows "gnome-wayland" too: mutter's
    // Wayland with the program on it, where nothing outside the program can drive it or read
    // its windows (a headless mutter has no input devices), for the tests in the program's
    // own process.
    static QStringList names();
    // One of names(); an unknown name gives the plain openbox desktop.
    static DesktopSetup named(const QString &name);
    // The desktop the tests of this process run on (TORNIVO_TEST_DESKTOP), openbox if unset.
    static DesktopSetup current();
};

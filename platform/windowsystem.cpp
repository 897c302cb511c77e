// SPDX-License-Identifier: MIT
#include "platform/windowsystem.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

// Tells which window system Qt runs on and measures screens in device pixels, one by one or united
// into a desktop.
WindowSystem windowSystem()
{
    if (qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return WindowSystem::X11;
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

bool screenIsReadable()
{
    if (windowSystem() != WindowSystem::X11)
        return false;
    // Xwayland names its outputs after itself; a program cannot ask it otherwise.
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::none_of(screens.cbegin(), screens.cend(), [](const QScreen *screen) {
        return screen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

QRect deviceGeometry(const QScreen *screen)
{
    // Only the size is scaled: 1280x720 at (1920, 0) with ratio 1.5 becomes 1920x1080, still at
    // (1920, 0).
    return QRect(screen->geometry().topLeft(),
                 screen->geometry().size() * screen->devicePixelRatio());
}

QRect deviceDesktop()
{
    // Starts null, which a union ignores; without screens it stays null.
    QRect desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= deviceGeometry(screen);
    return desktop;
}

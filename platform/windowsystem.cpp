// SPDX-License-Identifier: MIT
#include "platform/windowsystem.h"

#include <QGuiApplication>
#include <QScreen>

WindowSystem windowSystem()
{
    if (qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return WindowSystem::X11;
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

QRect deviceGeometry(const QScreen *screen)
{
    return QRect(screen->geometry().topLeft(),
                 screen->geometry().size() * screen->devicePixelRatio());
}

QRect deviceDesktop()
{
    QRect desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= deviceGeometry(screen);
    return desktop;
}

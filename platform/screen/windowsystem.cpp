// SPDX-License-Identifier: MIT
#include "platform/screen/windowsystem.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <algorithm>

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

namespace {

bool xDisplayOpens(const QString &name)
{
    const QByteArray display = QFile::encodeName(name);
    xcb_connection_t *connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool opens = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return opens;
}

bool waylandDisplayOpens()
{
    // A socket handed down is taken by the first to connect: it is Qt's to take.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    // A socket's name that is no path is looked for in the runtime folder; without one
    // libwayland would print a complaint of its own.
    if (!qgetenv("WAYLAND_DISPLAY").startsWith('/') && !qgetenv("XDG_RUNTIME_DIR").startsWith('/'))
        return false;
    wl_display *display = wl_display_connect(nullptr);
    if (display)
        wl_display_disconnect(display);
    return display != nullptr;
}

QString described(const QString &setting, const QString &value)
{
    return setting + (value.isEmpty() ? QStringLiteral(" (not set)") : " (\"" + value + "\")");
}

} // namespace

QString unreachableDisplay(const QString &platformOption, const QString &displayOption)
{
    // The platforms in the order Qt tries them.
    QString platforms = platformOption;
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        platforms = QStringLiteral("xcb");
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qgetenv("XDG_SESSION_TYPE") == "wayland")
            platforms.prepend(QStringLiteral("wayland;"));
    }
    QStringList toCheck;
    for (const QString &platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // A platform's arguments follow its name after colons.
        const QString name = platform.section(QLatin1Char(':'), 0, 0).toLower();
        if (name == QLatin1String("xcb")) {
            if (xDisplayOpens(displayOption))
                return {};
            toCheck << (displayOption.isEmpty()
                            ? described(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"))
                            : described(QStringLiteral("the -display option"), displayOption));
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (waylandDisplayOpens())
                return {};
            toCheck << described(QStringLiteral("WAYLAND_DISPLAY"),
                                 qEnvironmentVariable("WAYLAND_DISPLAY"));
            if (!qgetenv("WAYLAND_DISPLAY").startsWith('/'))
                toCheck << described(QStringLiteral("XDG_RUNTIME_DIR"),
                                     qEnvironmentVariable("XDG_RUNTIME_DIR"));
        } else {
            return {}; // another kind of platform: Qt has the say
        }
    }
    if (toCheck.isEmpty())
        return {};
    toCheck.removeDuplicates();
    return QStringLiteral("no display could be opened; check ") +
           toCheck.join(QStringLiteral(", ")) + QLatin1Char('.');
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

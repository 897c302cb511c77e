// SPDX-License-Identifier: MIT
#include "platform/normalstate.h"

#include "platform/windowsystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

namespace {

// The xdg_toplevel request unset_maximized, by its number in the xdg-shell protocol.
constexpr uint32_t XdgToplevelUnsetMaximized = 10;
constexpr char Watched[] = "tornivoKeepsNormalState";

void withdrawMaximize(QWindow *window)
{
    if (!(window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Qt has sent set_maximized on the toplevel and keeps its own state as the compositor last
    // told it, so asking Qt for the normal state sends nothing: the opposite request is sent
    // here, in the same batch, and the compositor drops both without a configure.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (void *toplevel =
            native ? native->nativeResourceForWindow("xdg_toplevel", window) : nullptr) {
        auto *proxy = static_cast<wl_proxy *>(toplevel);
        wl_proxy_marshal_flags(proxy, XdgToplevelUnsetMaximized, nullptr,
                               wl_proxy_get_version(proxy), 0);
    }
    window->setWindowStates(Qt::WindowNoState);
}

} // namespace

void keepNormalState(QWindow *window)
{
    if (!window || windowSystem() != WindowSystem::Wayland || window->property(Watched).toBool())
        return;
    window->setProperty(Watched, true);
    QObject::connect(window, &QWindow::windowStateChanged, window,
                     [window] { withdrawMaximize(window); });
}

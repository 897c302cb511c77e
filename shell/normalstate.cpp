// SPDX-License-Identifier: MIT
#include "shell/normalstate.h"

#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

#include <optional>
#include <utility>

namespace {

// The xdg_toplevel request unset_maximized, by its number in the xdg-shell protocol.
constexpr uint32_t XdgToplevelUnsetMaximized = 10;
constexpr char Watched[] = "tornivoKeepsNormalState";
constexpr Qt::WindowStates Stretched = Qt::WindowMaximized | Qt::WindowFullScreen;

void withdrawMaximize(QWindow *window)
{
    if (!(window->windowStates() & Stretched))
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

// On X: follows where the page stands in the normal state, and when the window manager has
// stretched it, asks for the normal state again at once and puts the page back there. Window
// managers restore a stretched window's place each their own way: fluxbox left the page in the
// screen's corner.
class NormalPlace : public QObject
{
public:
    explicit NormalPlace(QWidget *page) : QObject(page), m_page(page)
    {
        // On the native window: its events come before the page's own handlers see them.
        m_page->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowStateChange:
            follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The page's own size changes by a frame's width at most.
    static constexpr int StretchMargin = 32;

    void follow()
    {
        if (!m_page->isVisible())
            return;
        // Qt too holds the page normal: it would show it stretched again the next time.
        if (m_page->windowState() & Stretched)
            m_page->setWindowState(m_page->windowState() & ~Stretched);
        // Where the window manager last said the page stands, not where the X server has it
        // this moment: a window manager stretches a window in steps (fluxbox first moves its
        // frame to the screen's corner), and reports it once done. Until it has said anything,
        // the page stands where it was mapped.
        std::optional<QPoint> origin = reportedDeviceClientOrigin(m_page);
        if (!origin)
            origin = deviceClientOrigin(m_page);
        if (!origin || !isViewable(m_page))
            return;
        if (!isStretched()) {
            // The window manager may carry out its own idea of the normal place after the
            // program's: the page is moved back once more, and no more, so as never to fight
            // a window manager that keeps it elsewhere.
            if (const std::optional<QPoint> returning = std::exchange(m_returning, {});
                returning && *origin != *returning) {
                moveDeviceClient(m_page, *returning);
                return;
            }
            if (m_places.isEmpty() || m_places.last() != *origin)
                m_places.append(*origin);
            if (m_places.size() > 2)
                m_places.removeFirst();
            return;
        }
        // A window manager may move the page first and stretch it there after (fluxbox): a
        // place where the stretched page now stands was the stretch's first step.
        if (m_places.size() > 1 && m_places.last() == *origin)
            m_places.removeLast();
        // Asked in this order, the window manager first makes the page normal, wherever it
        // then puts it, and then moves it back to its place.
        askNormalState(m_page);
        if (!m_places.isEmpty()) {
            m_returning = m_places.last();
            moveDeviceClient(m_page, *m_returning);
        }
    }

    // Stretched as the window manager says, or far beyond the page's size by one that says
    // nothing.
    bool isStretched() const
    {
        const QSize largest = m_page->maximumSize() + QSize(StretchMargin, StretchMargin);
        const QSize size = m_page->size();
        return size.width() > largest.width() || size.height() > largest.height() ||
               isStretchedByWindowManager(m_page);
    }

    QWidget *m_page;
    // The last two places the page stood at in the normal state, the latest last.
    QList<QPoint> m_places;
    // Where a page that was stretched is on its way back to.
    std::optional<QPoint> m_returning;
};

} // namespace

void keepNormalState(QWidget *page)
{
    QWindow *window = page ? page->windowHandle() : nullptr;
    if (!window || window->property(Watched).toBool())
        return;
    window->setProperty(Watched, true);
    if (windowSystem() == WindowSystem::Wayland)
        QObject::connect(window, &QWindow::windowStateChanged, window,
                         [window] { withdrawMaximize(window); });
    else if (windowSystem() == WindowSystem::X11)
        new NormalPlace(page);
}

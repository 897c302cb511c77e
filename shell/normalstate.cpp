// SPDX-License-Identifier: MIT
#include "shell/normalstate.h"

#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <wayland-client-core.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The xdg_toplevel request unset_maximized, by its number in the xdg-shell protocol.
constexpr uint32_t XdgToplevelUnsetMaximized = 10;
constexpr char Watched[] = "tornivoKeepsNormalState";
constexpr Qt::WindowStates Stretched = Qt::WindowMaximized | Qt::WindowFullScreen;
// How much a window manager's frame may take from a page's client size, or give back: a
// stretched page differs by far more.
constexpr int FrameChangeMargin = 32;

QSize scaled(QSize size, qreal factor)
{
    return {qRound(size.width() * factor), qRound(size.height() * factor)};
}

bool isOwnSizeAt(const QWidget *page, QSize deviceSize, qreal ratio)
{
    const QSize own = scaled(page->maximumSize(), ratio);
    return qAbs(deviceSize.width() - own.width()) <= FrameChangeMargin &&
           qAbs(deviceSize.height() - own.height()) <= FrameChangeMargin;
}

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
            follow();
            break;
        case QEvent::WindowStateChange:
            // The page takes the new state from this event, after its native window: once it
            // has, it can be told to leave it.
            QMetaObject::invokeMethod(this, &NormalPlace::follow, Qt::QueuedConnection);
            break;
        case QEvent::Show:
            // Until the window manager says otherwise, the page stands where the program put
            // it to be shown: a stretch may come before the page is seen standing there.
            m_place = deviceClientOrigin(m_page);
            m_returning.reset();
            break;
        case QEvent::Hide:
            // Shown again, the page is placed anew.
            m_place.reset();
            m_returning.reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow()
    {
        if (!m_page->isVisible())
            return;
        // Qt has the window manager's word that it stretched the page, however the page stands
        // by now. Qt too holds the page normal: it would show it stretched again the next time.
        const bool toldStretched = m_page->windowState() & Stretched;
        if (toldStretched)
            m_page->setWindowState(m_page->windowState() & ~Stretched);
        const std::optional<QPoint> origin = deviceClientOrigin(m_page);
        if (!origin || !isViewable(m_page))
            return;
        const bool stretched = toldStretched || isStretched();
        if (!stretched && !m_returning)
            learnPlace(*origin);
        if (stretched) {
            // Asked in this order, the window manager first makes the page normal, wherever
            // it then puts it, and then moves it back to its place.
            askNormalState(m_page);
            if (m_place) {
                m_returning = m_place;
                moveDeviceClient(m_page, *m_place);
            }
            return;
        }
        correctQt(*origin);
        // The window manager may carry out its own idea of the normal place after the
        // program's: the page is moved back once more, and no more, so as never to fight a
        // window manager that keeps it elsewhere.
        if (const std::optional<QPoint> returning = std::exchange(m_returning, {});
            returning && *origin != *returning)
            moveDeviceClient(m_page, *returning);
    }

    // Qt takes the window manager's reports as they come: after a stretch it may keep the
    // stretched size and place while the page stands normal again, and give them to the window
    // manager as the page is shown the next time (icewm then shows it full-screen). Qt is told
    // where the page stands, as a report would tell it, without moving the page.
    void correctQt(QPoint origin)
    {
        const std::optional<QSize> size = deviceClientSize(m_page);
        if (size && !isOwnDeviceSize(m_page, scaled(m_page->size(), m_page->devicePixelRatio())))
            QWindowSystemInterface::handleGeometryChange(m_page->windowHandle(),
                                                         QRect(origin, *size));
    }

    // The normal place is where the window manager last reported the page at its own size, if
    // the page is still there (a report may be old by the time it is read): where it placed the
    // page as it came on the screen, or where the user left it after a drag. Not every step is
    // reported: fluxbox moves the page to the screen's corner, or takes its border away, before
    // it stretches it, and reports only the stretched page, or the normal one at its own idea
    // of the place. openbox gives a page of fixed size full screen at its own size, in the
    // screen's corner: a page in a stretched state has no normal place.
    void learnPlace(QPoint origin)
    {
        const std::optional<QRect> reported = reportedDeviceClientGeometry(m_page);
        if (reported && reported->topLeft() == origin && isOwnDeviceSize(m_page, reported->size()))
            m_place = origin;
        else if (!m_place) // not reported yet
            m_place = origin;
    }

    // Stretched as the window manager says, or beyond the page's size by one that says
    // nothing. Not a page at its own size for another screen's scale: moved onto a monitor of
    // another scale, it has the new scale a moment before the size that goes with it (on a
    // busy machine long enough to be taken for a stretch, and the user's drag undone).
    bool isStretched() const
    {
        const std::optional<QSize> size = deviceClientSize(m_page);
        const QSize own = scaled(m_page->maximumSize(), m_page->devicePixelRatio());
        const QList<QScreen *> screens = QGuiApplication::screens();
        const bool ownOnAScreen =
            size &&
            std::any_of(screens.cbegin(), screens.cend(), [this, size](const QScreen *screen) {
                return isOwnSizeAt(m_page, *size, screen->devicePixelRatio());
            });
        return (size && !ownOnAScreen &&
                (size->width() > own.width() || size->height() > own.height())) ||
               isStretchedByWindowManager(m_page);
    }

    QWidget *m_page;
    // Where the page last stood in the normal state.
    std::optional<QPoint> m_place;
    // Where a page that was stretched is on its way back to.
    std::optional<QPoint> m_returning;
};

} // namespace

bool isOwnDeviceSize(const QWidget *page, QSize deviceSize)
{
    return isOwnSizeAt(page, deviceSize, page->devicePixelRatio());
}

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

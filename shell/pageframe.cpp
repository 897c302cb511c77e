// SPDX-License-Identifier: MIT
#include "shell/pageframe.h"

#include "shell/normalstate.h"

#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

QSize scaled(QSize size, qreal factor)
{
    return {qRound(size.width() * factor), qRound(size.height() * factor)};
}

} // namespace

QSize PageFrame::s_frame;
QList<PageFrame *> PageFrame::s_pages;

PageFrame::PageFrame(QWidget *page) : m_page(page)
{
    takePlacesAsReported();
    s_pages.append(this);
}

PageFrame::~PageFrame()
{
    s_pages.removeOne(this);
}

void PageFrame::fixSize(QSize designedClientSize, qreal scale)
{
    m_outerSize = scaled(designedClientSize + DesignedFrame, scale);
    m_page->setFixedSize(s_frame.isValid() ? clientSizeInFrame()
                                           : scaled(designedClientSize, scale));
}

QSize PageFrame::clientDeviceSize() const
{
    // In device pixels, where the frame is measured.
    return scaled(m_outerSize, m_page->devicePixelRatio()) - s_frame;
}

QSize PageFrame::clientSizeInFrame() const
{
    // The logical size whose device size comes nearest: Qt maps the exact device size back
    // to it, so the window keeps it once given.
    return scaled(clientDeviceSize(), 1 / m_page->devicePixelRatio());
}

void PageFrame::keepExactSize()
{
    // Only a window manager's frame leaves a client size that may fall between two logical
    // pixels; without one the layout's own size stands.
    if (!s_frame.isValid())
        return;
    const QSize device = clientDeviceSize();
    if (device != scaled(m_page->size(), m_page->devicePixelRatio()))
        setDeviceClientSize(m_page, device);
}

void PageFrame::fitClientToFrame()
{
    // The outer size is what stays fixed: the client area is whatever the window manager's
    // frame leaves of it, more or less than the designed border and caption. All pages wear
    // the same frame, so the first page to learn it tells the others, before they are first
    // shown. Without a window manager there is no frame and the layout stays as designed.
    // On X only the window manager's own report counts: Qt's margins are rounded, and
    // missing while a page is being framed anew, and a wrong frame would resize the pages.
    const std::optional<QSize> reported = deviceFrame(m_page);
    // A window manager may frame a stretched window its own way (fluxbox leaves out the
    // border of a maximized one), and report the new frame before the new state: only a page
    // standing normal, at its own size, shows the frame the pages wear.
    if (reported && reported->isValid() && !standsNormal())
        return;
    const QSize frame = reported ? *reported
                                 : (m_page->frameGeometry().size() - m_page->geometry().size()) *
                                       m_page->devicePixelRatio();
    if (!frame.isValid() || frame.isNull() || frame == s_frame)
        return;
    s_frame = frame;
    for (PageFrame *each : std::as_const(s_pages)) {
        each->m_page->setFixedSize(each->clientSizeInFrame());
        each->keepExactSize();
    }
}

bool PageFrame::standsNormal() const
{
    const std::optional<QSize> size = deviceClientSize(m_page);
    return size && isOwnDeviceSize(m_page, *size) && !isStretchedByWindowManager(m_page);
}

void PageFrame::fitClientToScreen()
{
    // The frame is the same in device pixels on every screen; the client's logical size that
    // leaves the outer size exact is not, where the screens' scales differ.
    if (!s_frame.isValid() || m_page->size() == clientSizeInFrame())
        return;
    // Qt sends its own, rounded, position with the new size: a page the user dragged onto the
    // screen stays where it is. One that Qt itself is moving there is not there yet.
    const QRect screen = deviceGeometry(m_page->screen());
    const auto onScreen = [&](QPoint origin) {
        return screen.contains(origin + QPoint(m_page->width(), m_page->height()) *
                                            m_page->devicePixelRatio() / 2);
    };
    std::optional<QPoint> origin = deviceClientOrigin(m_page);
    if (origin && !onScreen(*origin))
        origin.reset();
    // Dropped at the size it had on the screen it came from, a page may not fit whole where
    // the user left it, and the window manager pushes it aside before telling: at this screen's
    // size it fits where the user left it, where the window manager last reported it.
    const std::optional<QRect> reported = reportedDeviceClientGeometry(m_page);
    if (origin && reported && onScreen(reported->topLeft()))
        origin = reported->topLeft();
    m_page->setFixedSize(clientSizeInFrame());
    keepExactSize();
    if (origin)
        moveDeviceClient(m_page, *origin);
}

void PageFrame::visibilityChanged(bool visible)
{
    // Showing a window sends Qt's own size and size hints, moved or not.
    if (visible)
        keepExactSize();
}

void PageFrame::handle(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        fitClientToFrame();
        fitClientToScreen();
        if (QWindow *window = m_page->windowHandle())
            connect(window, &QWindow::screenChanged, this, &PageFrame::fitClientToScreen,
                    Qt::UniqueConnection);
        break;
    case QEvent::Move:
    case QEvent::WindowActivate:
        fitClientToFrame();
        break;
    case QEvent::WinIdChange:
        // Qt replaces a shown page's native window once a browser's surface in it is set up,
        // and shows the new one with its own size after this.
        if (m_page->isVisible())
            QMetaObject::invokeMethod(
                this, [this] { keepExactSize(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    // Qt's own moves and resizes of a shown window send its size again; the window system's
    // (spontaneous) only report one.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !event->spontaneous() && m_page->isVisible())
        keepExactSize();
}

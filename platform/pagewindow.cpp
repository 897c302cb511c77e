// SPDX-License-Identifier: MIT
#include "platform/pagewindow.h"

#include "platform/application.h"
#include "platform/normalstate.h"
#include "platform/windowsystem.h"
#include "platform/x11.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <optional>

namespace {

QSize scaled(QSize size, qreal factor)
{
    return {qRound(size.width() * factor), qRound(size.height() * factor)};
}

// A plain QWidget reads out as a filler; a page is a window, named by its caption.
QAccessibleInterface *pageAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("PageWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

QSize PageWindow::s_frame;

PageWindow::PageWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setFont(pageFont());
    // Qt composes a window that holds the browser through OpenGL, from the window's bottom
    // edge up: where the frame leaves the window half a logical pixel short of its logical
    // height (at scale 2, say), its content stands a device pixel higher than Qt's own drawing
    // would put it. A hidden OpenGL child has every page composed alike, so each stands where
    // the last one stood, pixel for pixel.
    (new QOpenGLWidget(this))->hide();
    // Task lists that label their buttons with the icon name show the program's title there,
    // while the caption stays the page's own.
    setWindowIconText(Application::ProductTitle);
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(pageAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
}

static qreal logicalResolution()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

void PageWindow::registerPageFont()
{
    for (const char *path :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}

QFont PageWindow::pageFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(qRound(11 * logicalResolution() / 96.0));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

int PageWindow::textHeight()
{
    return qRound(DesignedTextHeight * logicalResolution() / 96.0);
}

QSize PageWindow::outerSize() const
{
    return scaled(DesignedOuterSize, m_scale);
}

QSize PageWindow::clientDeviceSize() const
{
    // In device pixels, where the frame is measured.
    return scaled(outerSize(), devicePixelRatio()) - s_frame;
}

QSize PageWindow::clientSizeInFrame() const
{
    // The logical size whose device size comes nearest: Qt maps the exact device size back
    // to it, so the window keeps it once given.
    return scaled(clientDeviceSize(), 1 / devicePixelRatio());
}

void PageWindow::keepExactSize()
{
    // Only a window manager's frame leaves a client size that may fall between two logical
    // pixels; without one the layout's own size stands.
    if (!s_frame.isValid())
        return;
    const QSize device = clientDeviceSize();
    if (device != scaled(size(), devicePixelRatio()))
        setDeviceClientSize(this, device);
}

void PageWindow::finishLayout()
{
    // The status bar keeps the system's own font; everything else uses the page font.
    for (QStatusBar *bar : findChildren<QStatusBar *>()) {
        bar->setFont(QApplication::font(bar));
        bar->setSizeGripEnabled(false);
    }
    resize(DesignedClientSize);
    m_scale = qreal(textHeight()) / DesignedTextHeight;
    if (m_scale != 1.0)
        scaleLayout(this, m_scale);
    setFixedSize(s_frame.isValid() ? clientSizeInFrame() : scaled(DesignedClientSize, m_scale));
}

void PageWindow::fitWidthToText(QLabel *label)
{
    label->resize(label->sizeHint().width(), label->height());
}

void PageWindow::scaleLayout(QWidget *page, qreal factor)
{
    const auto scaleMargins = [factor](QMargins m) {
        return QMargins(qRound(m.left() * factor), qRound(m.top() * factor),
                        qRound(m.right() * factor), qRound(m.bottom() * factor));
    };
    for (QWidget *child : page->findChildren<QWidget *>()) {
        if (child->isWindow())
            continue;
        if (child->minimumSize() != QSize(0, 0))
            child->setMinimumSize(scaled(child->minimumSize(), factor));
        if (child->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
            const QSize max = child->maximumSize();
            child->setMaximumSize(
                max.width() == QWIDGETSIZE_MAX ? max.width() : qRound(max.width() * factor),
                max.height() == QWIDGETSIZE_MAX ? max.height() : qRound(max.height() * factor));
        }
        child->setContentsMargins(scaleMargins(child->contentsMargins()));
        if (child->layout())
            child->layout()->setContentsMargins(scaleMargins(child->layout()->contentsMargins()));
        const QWidget *parent = child->parentWidget();
        if (parent && !parent->layout()) {
            const QRect g = child->geometry();
            child->setGeometry(qRound(g.x() * factor), qRound(g.y() * factor),
                               qRound(g.width() * factor), qRound(g.height() * factor));
        }
    }
}

void PageWindow::fitClientToFrame()
{
    // The outer size is what stays fixed: the client area is whatever the window manager's
    // frame leaves of it, more or less than the designed 3-pixel border and 19-pixel caption.
    // All pages wear the same frame, so the first page to learn it tells the others, before
    // they are first shown. Without a window manager there is no frame and the layout stays
    // as designed.
    // On X only the window manager's own report counts: Qt's margins are rounded, and
    // missing while a page is being framed anew, and a wrong frame would resize the pages.
    const std::optional<QSize> reported = deviceFrame(this);
    const QSize frame =
        reported ? *reported : (frameGeometry().size() - geometry().size()) * devicePixelRatio();
    if (!frame.isValid() || frame.isNull() || frame == s_frame)
        return;
    s_frame = frame;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *page = qobject_cast<PageWindow *>(window)) {
            page->setFixedSize(page->clientSizeInFrame());
            page->keepExactSize();
        }
    }
}

void PageWindow::fitClientToScreen()
{
    // The frame is the same in device pixels on every screen; the client's logical size that
    // leaves the outer size exact is not, where the screens' scales differ.
    if (!s_frame.isValid() || size() == clientSizeInFrame())
        return;
    // Qt sends its own, rounded, position with the new size: a page the user dragged onto the
    // screen stays where it is. One that Qt itself is moving there is not there yet.
    std::optional<QPoint> origin = deviceClientOrigin(this);
    if (origin && !deviceGeometry(screen()).contains(*origin + QPoint(width(), height()) *
                                                                   devicePixelRatio() / 2))
        origin.reset();
    setFixedSize(clientSizeInFrame());
    keepExactSize();
    if (origin)
        moveDeviceClient(this, *origin);
}

void PageWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Showing a window sends Qt's own size and size hints, moved or not.
    if (visible)
        keepExactSize();
}

bool PageWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        // Every showing starts where the first did: at the first control in the focus order
        // that can take the focus. (A spontaneous show only brings the window back.)
        if (!event->spontaneous()) {
            watchControls();
            focusFirstControl();
        }
        fitClientToFrame();
        fitClientToScreen();
        keepNormalState(windowHandle());
        if (windowHandle())
            connect(windowHandle(), &QWindow::screenChanged, this, &PageWindow::fitClientToScreen,
                    Qt::UniqueConnection);
        break;
    case QEvent::Move:
    case QEvent::WindowActivate:
        fitClientToFrame();
        break;
    case QEvent::WinIdChange:
        // Qt replaces the shown address page's native window once the browser's surface is
        // set up, and shows the new one with its own size after this.
        if (isVisible())
            QMetaObject::invokeMethod(
                this, [this] { keepExactSize(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    // Qt's own moves and resizes of a shown window send its size again; the window system's
    // (spontaneous) only report one.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !event->spontaneous() && isVisible())
        keepExactSize();
    return handled;
}

QWidget *PageWindow::firstControl() const
{
    // The focus order goes round the page, the bottom panel's controls first and then the
    // content; where Qt's focus chain starts is of no account. So the round starts at the
    // bottom panel's first control, and the first control from there that can take the
    // focus is the one.
    const QWidget *bottom = findChild<QWidget *>(QStringLiteral("Panel1"));
    const auto takesTab = [this](const QWidget *w) {
        return w != this && (w->focusPolicy() & Qt::TabFocus) && w->window() == this;
    };
    QWidget *start = nextInFocusChain();
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (takesTab(w) && bottom && bottom->isAncestorOf(w)) {
            start = w;
            break;
        }
    }
    QWidget *w = start;
    do {
        if (takesTab(w) && w->isEnabled() && w->isVisibleTo(this))
            return w;
        w = w->nextInFocusChain();
    } while (w != start);
    return nullptr;
}

void PageWindow::focusFirstControl()
{
    QWidget *first = firstControl();
    m_focusAsShown = first;
    if (!first)
        return;
    first->setFocus(Qt::TabFocusReason);
    // As at the start: typing replaces the address. (Qt selects it itself only on a Tab into
    // an active window.)
    if (auto *edit = qobject_cast<QLineEdit *>(first))
        edit->selectAll();
    // Draw the focus from the start, as after a Tab: where Enter goes is in sight.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void PageWindow::watchControls()
{
    // A control that becomes enabled may now be the page's first focus (Finish on the scene
    // page, enabled while the page is shown).
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == this)
            w->installEventFilter(this);
    static const bool watchingFocus = [] {
        // The focus the user moves is the user's: the showing's first focus no longer holds.
        QObject::connect(qApp, &QApplication::focusChanged, [](QWidget *, QWidget *now) {
            if (auto *page = now ? qobject_cast<PageWindow *>(now->window()) : nullptr)
                if (now != page->m_focusAsShown)
                    page->m_focusAsShown = nullptr;
        });
        return true;
    }();
    Q_UNUSED(watchingFocus);
}

bool PageWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While the focus stays where the showing put it, it follows the first control as
    // controls become enabled.
    if (event->type() == QEvent::EnabledChange && m_focusAsShown && isVisible() &&
        focusWidget() == m_focusAsShown && static_cast<QWidget *>(watched)->isEnabled() &&
        firstControl() != m_focusAsShown)
        focusFirstControl();
    return QWidget::eventFilter(watched, event);
}

bool PageWindow::focusNextPrevChild(bool next)
{
    // Qt moves the focus on from a focused control that is disabled or hidden, into whatever
    // comes next: on the address page that is the browser, where nothing shows it and Enter
    // does nothing. The focus goes to the page's first focus instead.
    const QWidget *focused = focusWidget();
    if (focused && focused != this && (!focused->isEnabled() || !focused->isVisibleTo(this))) {
        focusFirstControl();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void PageWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button, as Space does. It reaches the page only when the
    // focused control has no use for it (a button; the address page keeps its own rule).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier | Qt::MetaModifier);
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    if (enter && !held && button && button->isEnabled() && button->isVisible()) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    emit closing();
    // The main window has no close handler: closing it is itself the request to end.
    if (Application::instance() && Application::instance()->mainWindow() == this)
        Application::instance()->terminate();
    event->accept();
}

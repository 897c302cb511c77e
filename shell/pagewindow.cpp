// SPDX-License-Identifier: MIT
#include "shell/pagewindow.h"

#include "shell/normalstate.h"
#include "shell/pagefocus.h"
#include "shell/pageframe.h"
#include "shell/product.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QOpenGLWidget>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

namespace {

QSize scaled(QSize size, qreal factor)
{
    return {qRound(size.width() * factor), qRound(size.height() * factor)};
}

bool anyScreenScaled()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [](const QScreen *screen) { return screen->devicePixelRatio() != 1.0; });
}

} // namespace

PageWindow::PageWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_frame(std::make_unique<PageFrame>(this)), m_focus(std::make_unique<PageFocus>(this))
{
    setFont(pageFont());
    // Qt composes a window that holds the browser through OpenGL, from the window's bottom
    // edge up: where the frame leaves the window half a logical pixel short of its logical
    // height (at scale 2, say), its content stands a device pixel higher than Qt's own drawing
    // would put it. A hidden OpenGL child has every page composed alike, so each stands where
    // the last one stood, pixel for pixel. At scale 1 there is no half pixel, and the child's
    // context (some 10 MiB each) is spared.
    if (anyScreenScaled())
        (new QOpenGLWidget(this))->hide();
    // Task lists that label their buttons with the icon name show the program's title there,
    // while the caption stays the page's own.
    setWindowIconText(ProductTitle);
}

PageWindow::~PageWindow() = default;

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
    return m_frame->outerSize();
}

void PageWindow::finishLayout()
{
    // The status bar keeps the system's own font; everything else uses the page font.
    for (QStatusBar *bar : findChildren<QStatusBar *>()) {
        bar->setFont(QApplication::font(bar));
        bar->setSizeGripEnabled(false);
    }
    const QSize designed = size();
    m_scale = qreal(textHeight()) / DesignedTextHeight;
    if (m_scale != 1.0)
        scaleLayout(this, m_scale);
    m_frame->fixSize(designed, m_scale);
}

void PageWindow::setFocusStart(QWidget *panel)
{
    m_focus->setStart(panel);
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

void PageWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    m_frame->visibilityChanged(visible);
    // A hidden page keeps no picture of itself: the backing store, as large as the page and on
    // X shared with the server, is given back, and Qt makes it anew at the page's size, all of
    // it painted, before the page is next on the screen.
    if (!visible)
        if (QBackingStore *store = backingStore())
            store->resize(QSize(1, 1));
}

bool PageWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show && !event->spontaneous())
        m_focus->pageShown();
    m_frame->handle(event);
    if (event->type() == QEvent::Show)
        keepNormalState(this);
    return handled;
}

bool PageWindow::focusNextPrevChild(bool next)
{
    return m_focus->moveOn() || QWidget::focusNextPrevChild(next);
}

void PageWindow::keyPressEvent(QKeyEvent *event)
{
    if (!m_focus->pressButton(event))
        QWidget::keyPressEvent(event);
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    emit closing();
    event->accept();
}

// SPDX-License-Identifier: MIT
#include "platform/card/cardview.h"

#include "platform/card/cardrenderer.h"
#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

// A native window that reports when it may be drawn on; everything else is the view's.
class CardView::Surface : public QWindow
{
public:
    explicit Surface(std::function<void()> onChange) : m_onChange(std::move(onChange))
    {
        setSurfaceType(QSurface::OpenGLSurface);
        // Clicks go to the page beneath, as on any other part of the content panel.
        setFlag(Qt::WindowTransparentForInput);
        // Hiding takes effect at once, not when the window system confirms it: a frame
        // drawn into a window just hidden can stall for a good part of a second.
        connect(this, &QWindow::visibleChanged, this, [this] { m_onChange(); });
    }

    bool isDrawable() const { return isVisible() && isExposed(); }
    void onExposed(std::function<void()> draw) { m_draw = std::move(draw); }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        m_onChange();
        if (isDrawable() && m_draw)
            m_draw();
    }

private:
    std::function<void()> m_onChange;
    std::function<void()> m_draw;
};

CardView::CardView(QWidget *parent) : QWidget(parent)
{
    m_surface = new Surface([this] {
        const bool exposed = isExposed();
        if (exposed)
            m_exposureWatch->stop();
        if (exposed != m_exposed) {
            m_exposed = exposed;
            emit exposedChanged(exposed);
        }
    });
    m_surface->onExposed([this] { drawOnScreen(); });
    // Some window systems never report a child OpenGL window as exposed (weston's headless
    // back-end): the card is then never drawn, and the log says why.
    m_exposureWatch = new QTimer(this);
    m_exposureWatch->setSingleShot(true);
    m_exposureWatch->setInterval(ExposureWaitMs);
    connect(m_exposureWatch, &QTimer::timeout, this, [this] {
        if (isVisible() && !isExposed())
            qWarning("The card is not drawn: the window system (%s) has not exposed its OpenGL "
                     "window %d ms after it was shown",
                     qPrintable(QGuiApplication::platformName()), ExposureWaitMs);
    });
    connect(m_surface, &QWindow::screenChanged, this, &CardView::fitSurfaceToScale,
            Qt::QueuedConnection);
    m_container = QWidget::createWindowContainer(m_surface, this);
    m_container->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);

    m_surface->create();
    m_context = new QOpenGLContext(this);
    m_context->setFormat(m_surface->requestedFormat());
    // The context and the shaders take tens of milliseconds on a software renderer: not while
    // the program starts, where they would hold up the first page, but soon after, long before
    // the card can be needed.
    QTimer::singleShot(PrepareDelayMs, this, &CardView::warmUp);
}

void CardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isExposed())
        m_exposureWatch->start();
    // On Wayland (weston) the card's window, once its page has been hidden and shown again,
    // is never exposed again, while one made anew once the page is on the screen is: the
    // view then sets its window up afresh.
    if (windowSystem() == WindowSystem::Wayland)
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !isExposed()) {
                m_surface->destroy();
                m_surface->show();
            }
        });
    QTimer::singleShot(0, this, &CardView::fitSurfaceToScale);
    // Also when the page is exposed, ahead of its own paint.
    if (QWindow *page = window()->windowHandle())
        page->installEventFilter(this);
}

bool CardView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == window()->windowHandle())
        drawOnScreen();
    return QWidget::eventFilter(watched, event);
}

void CardView::drawOnScreen()
{
    // The first frame goes out as soon as it can be seen, not at the frame driver's next turn,
    // after the page's paint. Qt on X reports the card's window exposed as soon as it is
    // mapped, while its page may not be on the screen yet (a window manager frames it first).
    const QWindow *page = window()->windowHandle();
    if (!isExposed() || !page || !page->isExposed())
        return;
    // A window manager may already have taken the page off the screen again to frame it (and
    // then maps it anew): a frame drawn now would be lost.
    if (windowSystem() == WindowSystem::X11 && !isViewable(window()))
        return;
    // The fit queued as the window changed monitors may come after this first expose (beside
    // busy processes it did): the frame would be drawn for the scale the window left.
    fitSurfaceToScale();
    drawFrame();
}

void CardView::fitSurfaceToScale()
{
    // Qt keeps a hidden window's device size when it changes monitors: the card's window,
    // handed hidden to a monitor of another scale, comes there with a logical size that no
    // longer fits the view, and the card is drawn for the scale it left (cut off, or in a
    // corner). Its container lays it out again.
    if (isVisible() && m_surface->size() != m_container->size()) {
        QResizeEvent again(m_container->size(), m_container->size());
        QCoreApplication::sendEvent(m_container, &again);
    }
}

void CardView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_exposureWatch->stop();
}

bool CardView::prepareRenderer()
{
    if (m_renderer)
        return true;
    if (!m_context->isValid() && !m_context->create())
        return false;
    // Built on a surface of its own, not on the card's window: a software renderer (llvmpipe)
    // takes a window's size as the context is first bound to it and keeps it until a frame is
    // swapped, and the window has its size only once its page is laid out. Bound before, the
    // first frame after Promote went out at the size the window had at start-up.
    return onOwnSurface([this] { m_renderer = std::make_unique<CardRenderer>(); });
}

bool CardView::onOwnSurface(const std::function<void()> &work)
{
    QOffscreenSurface surface;
    surface.setFormat(m_context->format());
    surface.create();
    if (!m_context->makeCurrent(&surface))
        return false;
    work();
    m_context->doneCurrent();
    return true;
}

void CardView::preparePicture(const QImage &texture)
{
    if (!prepareRenderer())
        return;
    onOwnSurface([&] {
        m_renderer->prepare(texture);
        // A software renderer builds the mipmaps only when the work is flushed.
        m_context->functions()->glFinish();
    });
}

void CardView::forgetPreparedPicture()
{
    // Textures are freed only with their context current.
    if (m_renderer)
        onOwnSurface([this] { m_renderer->forgetPrepared(); });
}

void CardView::warmUp()
{
    if (!prepareRenderer())
        return;
    // A software renderer compiles its code for texture uploads, mipmaps and textured
    // drawing on first use, and again for each context and kind of framebuffer: a good part
    // of a second on a busy machine. A blank card drawn now by the view's own context, into
    // an offscreen surface of the window's format, keeps that off the first frame after
    // Promote.
    onOwnSurface([this] {
        ScenePlane blank(QVector3D(0, 0, -1));
        // Of the capture's size: the compiled code differs for sizes that are powers of two.
        blank.texture = QImage(720, 432, QImage::Format_RGB888);
        blank.texture.fill(Qt::white);
        m_renderer->render(blank.texture.size(), blank.texture.size(), {&blank}, SceneCamera());
        m_context->functions()->glFinish();
        // The blank card's texture (1.6 MiB with its mipmaps) and picture have done their
        // work; kept, they would stay until the first Promote.
        m_renderer->forgetFaces();
    });
}

CardView::~CardView()
{
    // The native window may already have gone with the page's; any surface of the context's
    // format lets the textures and buffers be freed.
    if (m_renderer)
        onOwnSurface([this] { m_renderer.reset(); });
}

void CardView::setScene(const QList<const ScenePlane *> &planes, const SceneCamera *camera)
{
    m_planes = planes;
    m_camera = camera;
}

bool CardView::isExposed() const
{
    return m_surface->isDrawable();
}

QSize CardView::pixelSize() const
{
    return m_surface->size() * m_surface->devicePixelRatio();
}

bool CardView::render()
{
    if (!m_camera || !prepareRenderer() || !m_context->makeCurrent(m_surface))
        return false;
    m_renderer->render(pixelSize(), m_surface->size(), m_planes, *m_camera);
    return true;
}

void CardView::drawFrame()
{
    if (!isExposed() || !render())
        return;
    m_context->swapBuffers(m_surface);
    emit frameSwapped();
}

QImage CardView::grabFramebuffer()
{
    if (!render())
        return {};
    const QSize size = pixelSize();
    QImage frame(size, QImage::Format_RGBA8888);
    m_context->functions()->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA,
                                         GL_UNSIGNED_BYTE, frame.bits());
    if (isExposed()) {
        m_context->swapBuffers(m_surface);
        emit frameSwapped();
    }
    return frame.mirrored().convertToFormat(QImage::Format_RGB32);
}

QByteArray CardView::rendererName()
{
    return prepareRenderer() ? m_renderer->rendererName() : QByteArray();
}

float CardView::maximumAnisotropy()
{
    return prepareRenderer() ? m_renderer->maximumAnisotropy() : 0;
}

// SPDX-License-Identifier: MIT
#pragma once

#include "platform/card/cardscene.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class CardRenderer;
class QOpenGLContext;
class QTimer;

// The 3D view of the card. It draws straight into a native OpenGL window of its own when told
// to, and at once whenever the window is exposed, not through the widget compositor or Qt's
// update timer, so frames come as fast as the renderer allows. The window is set up when the
// view is created; its context, the shaders and a first, unseen frame a second later.
class CardView : public QWidget
{
    Q_OBJECT
public:
    explicit CardView(QWidget *parent = nullptr);
    ~CardView() override;

    // The planes, drawn in this order, and the camera; the view does not own them.
    void setScene(const QList<const ScenePlane *> &planes, const SceneCamera *camera);

    // Whether frames drawn now reach the screen: shown and exposed.
    bool isExposed() const;
    // Draws a frame and shows it, when the view is exposed.
    void drawFrame();
    // Builds the texture of a plane's picture (ScenePlane::texture) before the plane shows it,
    // while the view may still be hidden.
    void preparePicture(const QImage &texture);
    // Lets go of the texture preparePicture() built.
    void forgetPreparedPicture();
    // Draws a frame, reads it back and shows it; an empty image when nothing can be drawn.
    QImage grabFramebuffer();

    // The renderer's; asking builds it now if it is not built yet.
    QByteArray rendererName();
    float maximumAnisotropy();

signals:
    void exposedChanged(bool exposed);
    void frameSwapped();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Surface;

    static constexpr int PrepareDelayMs = 1000;
    // How long a shown view waits for its window to be exposed before it says it is not.
    static constexpr int ExposureWaitMs = 5000;

    // Draws a frame where the card's window and its page are both on the screen.
    void drawOnScreen();
    bool prepareRenderer();
    // Runs `work` with the context current on an offscreen surface of its format; false when
    // it could not be made current.
    bool onOwnSurface(const std::function<void()> &work);
    void warmUp();
    void fitSurfaceToScale();
    bool render();
    QSize pixelSize() const;

    Surface *m_surface = nullptr;
    QWidget *m_container = nullptr; // holds the surface in the view
    QOpenGLContext *m_context = nullptr;
    std::unique_ptr<CardRenderer> m_renderer;
    QList<const ScenePlane *> m_planes;
    const SceneCamera *m_camera = nullptr;
    bool m_exposed = false;
    QTimer *m_exposureWatch = nullptr;
};

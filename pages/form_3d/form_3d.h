// SPDX-License-Identifier: MIT
#pragma once

#include "platform/card/cardscene.h"
#include "platform/card/framedriver.h"
#include "shell/pagewindow.h"
#include "platform/timer/timer.h"

#include <memory>

namespace Ui {
class Tfrm3D;
}

// The scene page: the captured site on a card that spins up once a second.
class Tfrm3D : public PageWindow
{
    Q_OBJECT
public:
    Tfrm3D();
    ~Tfrm3D() override;

    // The way in from the preview page: the picture goes onto both faces of the card and the
    // card starts spinning up from 30 degrees per second.
    void sceneEntry(const QPixmap &picture);
    // A picture the preview shows, which Promote is likely to bring: the card's texture of it
    // is built now, so that the first frame after Promote has only to draw.
    void preparePicture(const QPixmap &picture);
    // The preview's picture can no longer be promoted before a new capture replaces it (Back
    // to the address page): its texture and copy are let go.
    void forgetPreparedPicture();

    ScenePlane GLPlane1{QVector3D(0, 0, -1)};
    ScenePlane GLPlane2{QVector3D(0, 0, 1)}; // back to back with GLPlane1
    SceneCamera GLCamera1;
    qint32 spinSpeed = 0; // degrees per second

public slots:
    void btnNextClick();
    void btnPrevClick();
    void Timer1Timer();
    void GLCadencer1Progress(double deltaTime, double newTime);
    void FormClose();

private:
    std::unique_ptr<Ui::Tfrm3D> ui;
    Timer *Timer1;            // the spin-up tick
    FrameDriver *GLCadencer1; // turns the card at every frame step
    QPixmap m_preparedPicture;
    QImage m_preparedTexture; // of m_preparedPicture
};

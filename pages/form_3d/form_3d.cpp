// SPDX-License-Identifier: MIT
#include "pages/form_3d/form_3d.h"

#include "ui_form_3d.h"

#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/accessibility/accessible.h"
#include "shell/application.h"
#include "shell/handoff.h"

Tfrm3D::Tfrm3D() : ui(std::make_unique<Ui::Tfrm3D>())
{
    ui->setupUi(this);
    finishLayout();
    setFocusStart(ui->Panel1);
    Timer1 = new Timer(1000, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    ui->GLSceneViewer1->setScene({&GLPlane1, &GLPlane2}, &GLCamera1);
    GLCadencer1 = new FrameDriver(this);
    GLCadencer1->setObjectName(QStringLiteral("GLCadencer1"));
    GLCadencer1->setViewer(ui->GLSceneViewer1);

    connect(ui->btnNext, &QPushButton::clicked, this, &Tfrm3D::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &Tfrm3D::btnPrevClick);
    connect(Timer1, &Timer::timeout, this, &Tfrm3D::Timer1Timer);
    connect(GLCadencer1, &FrameDriver::progress, this, &Tfrm3D::GLCadencer1Progress);
    connect(this, &PageWindow::closing, this, &Tfrm3D::FormClose);
}

Tfrm3D::~Tfrm3D()
{
    // The driver steps before every event while the page is hidden; it must not turn the
    // planes once they are gone, while the page's children are still being taken down.
    delete GLCadencer1;
}

void Tfrm3D::sceneEntry(const QPixmap &picture)
{
    // The faces take a copy of the picture before the hand-off: the one made as the preview
    // got the picture when nothing has been drawn into it since (that gives it a new key).
    const bool prepared = !picture.isNull() && picture.cacheKey() == m_preparedPicture.cacheKey();
    const QImage texture = prepared ? m_preparedTexture : ScenePlane::textureOf(picture);
    GLPlane1.texture = texture;
    GLPlane2.texture = texture;
    pageHandOff(frmPreview, this, [this] {
        spinSpeed = 30;
        ui->btnNext->setEnabled(false);
        Timer1->setEnabled(true);
    });
}

void Tfrm3D::preparePicture(const QPixmap &picture)
{
    m_preparedPicture = picture;
    m_preparedTexture = ScenePlane::textureOf(picture);
    ui->GLSceneViewer1->preparePicture(m_preparedTexture);
}

void Tfrm3D::forgetPreparedPicture()
{
    m_preparedPicture = QPixmap();
    m_preparedTexture = QImage();
    ui->GLSceneViewer1->forgetPreparedPicture();
}

void Tfrm3D::btnNextClick()
{
    Timer1->setEnabled(false);
    spinSpeed = 0;
    pageHandOff(this, frmTheEnd);
}

void Tfrm3D::btnPrevClick()
{
    // The speed stays: the card goes on turning unseen.
    Timer1->setEnabled(false);
    pageHandOff(this, frmPreview);
}

void Tfrm3D::Timer1Timer()
{
    if (spinSpeed < 4000)
        spinSpeed += 10;
    const qint32 s = spinSpeed;
    const QString shown = ui->Label1->text();
    if (s > 150 && s <= 900)
        ui->Label1->setText(
            QStringLiteral("Сайт раскручен до скорости %1 оборотов в секунду").arg(s / 150 + 1));
    if (s > 900 && s < 1700)
        ui->Label1->setText(QStringLiteral("Сайт раскручен до очень большой скорости"));
    if (s > 1700 && s < 3900)
        ui->Label1->setText(QStringLiteral("Внимание! Сайт крутится достаточно быстро"));
    ui->btnNext->setEnabled(s > 200);
    // A screen reader speaks each new message once, wherever the focus is.
    if (ui->Label1->text() != shown)
        announce(ui->Label1, ui->Label1->text());
}

void Tfrm3D::GLCadencer1Progress(double deltaTime, double)
{
    GLPlane1.turn(float(spinSpeed * deltaTime));
    GLPlane2.turn(float(spinSpeed * deltaTime));
}

void Tfrm3D::FormClose()
{
    Application::instance()->terminate();
}

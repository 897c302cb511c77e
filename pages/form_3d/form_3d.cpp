#include "pages/form_3d/form_3d.h"

#include "ui_form_3d.h"

#include "app/application.h"
#include "app/forms.h"
#include "app/handoff.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"

Tfrm3D::Tfrm3D() : ui(std::make_unique<Ui::Tfrm3D>())
{
    ui->setupUi(this);
    finishLayout();
    Timer1 = new Timer(1000, this);

    connect(ui->btnNext, &QPushButton::clicked, this, &Tfrm3D::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &Tfrm3D::btnPrevClick);
    connect(Timer1, &Timer::timeout, this, &Tfrm3D::Timer1Timer);
    connect(this, &PageWindow::closing, this, &Tfrm3D::FormClose);
}

Tfrm3D::~Tfrm3D() = default;

void Tfrm3D::btnNextClick()
{
    Timer1->setEnabled(false);
    spinSpeed = 0;
    pageHandOff(this, frmTheEnd);
}

void Tfrm3D::btnPrevClick()
{
    Timer1->setEnabled(false);
    pageHandOff(this, frmPreview);
}

void Tfrm3D::Timer1Timer() {}

void Tfrm3D::FormClose()
{
    Application::instance()->terminate();
}

#include "pages/preview/preview.h"

#include "ui_preview.h"

#include "app/application.h"
#include "app/forms.h"
#include "app/handoff.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"

#include "ui_SDIMAIN.h"
#include "ui_form_3d.h"

TfrmPreview::TfrmPreview() : ui(std::make_unique<Ui::TfrmPreview>())
{
    ui->setupUi(this);
    finishLayout();
    fitWidthToText(ui->Label1);

    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmPreview::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &TfrmPreview::btnPrevClick);
    connect(this, &PageWindow::closing, this, &TfrmPreview::FormClose);
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::btnNextClick()
{
    // The scene entry: each face takes its own copy of the picture before the hand-off.
    frm3D->GLPlane1.setPicture(ui->Image1->picture());
    frm3D->GLPlane2.setPicture(ui->Image1->picture());
    pageHandOff(this, frm3D, [] {
        frm3D->spinSpeed = 30;
        frm3D->ui->btnNext->setEnabled(false);
        frm3D->Timer1->setEnabled(true);
    });
}

void TfrmPreview::btnPrevClick()
{
    pageHandOff(this, frmMain, [] { frmMain->ui->btnNext->setEnabled(true); });
}

void TfrmPreview::FormClose()
{
    Application::instance()->terminate();
}

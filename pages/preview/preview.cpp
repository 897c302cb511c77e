// SPDX-License-Identifier: MIT
#include "pages/preview/preview.h"

#include "ui_preview.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "shell/application.h"
#include "shell/handoff.h"
#include "platform/screen/screencopy.h"

// Shows a captured picture and passes it on to the scene page. A new capture is copied into
// Image1, whose changed signal leads to a queued call that lets the scene prepare early; Next then
// enters the scene with the picture held at that moment.
TfrmPreview::TfrmPreview() : ui(std::make_unique<Ui::TfrmPreview>())
{
    ui->setupUi(this);
    finishLayout();
    setFocusStart(ui->Panel1);
    fitWidthToText(ui->Label1);

    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmPreview::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &TfrmPreview::btnPrevClick);
    connect(this, &PageWindow::closing, this, &TfrmPreview::FormClose);
    // Queued: once the preview is on the screen with its new picture, long before Promote.
    connect(
        ui->Image1, &PictureView::changed, this,
        [this] {
            // The picture is read when the queued call runs, so two quick changes both pass on the
            // latest one.
            if (frm3D)
                frm3D->preparePicture(ui->Image1->picture());
        },
        Qt::QueuedConnection);
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::copyScreenToPicture(const QRect &screenArea, QWidget *shownThere)
{
    ui->Image1->resize(screenArea.size());
    copyScreen(screenArea, ui->Image1->picture(), shownThere);
    // Comes after the copy, so that whoever is told finds the new pixels.
    ui->Image1->pictureChanged();
}

void TfrmPreview::btnNextClick()
{
    frm3D->sceneEntry(ui->Image1->picture());
}

void TfrmPreview::btnPrevClick()
{
    // Before the hand-off: the browser gives freed memory back as it is shown.
    if (frm3D)
        frm3D->forgetPreparedPicture();
    pageHandOff(this, frmMain, [] { frmMain->enableContinue(); });
}

void TfrmPreview::FormClose()
{
    Application::instance()->terminate();
}

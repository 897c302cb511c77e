#include "pages/theend/theend.h"

#include "ui_theend.h"

#include "app/application.h"
#include "app/forms.h"
#include "app/handoff.h"
#include "pages/SDIMAIN/SDIMAIN.h"

TfrmTheEnd::TfrmTheEnd() : ui(std::make_unique<Ui::TfrmTheEnd>())
{
    ui->setupUi(this);
    finishLayout();

    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmTheEnd::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &TfrmTheEnd::btnPrevClick);
    connect(this, &PageWindow::closing, this, &TfrmTheEnd::FormClose);
}

TfrmTheEnd::~TfrmTheEnd() = default;

void TfrmTheEnd::btnNextClick()
{
    close();
}

void TfrmTheEnd::btnPrevClick()
{
    pageHandOff(this, frmMain);
}

void TfrmTheEnd::FormClose()
{
    Application::instance()->terminate();
}

// SPDX-License-Identifier: MIT
#include "pages/SDIMAIN/SDIMAIN.h"

#include "ui_SDIMAIN.h"

#include "pages/SDIMAIN/addressrule.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "shell/handoff.h"

#include <QKeyEvent>

const QString TfrmMain::DefaultAddress = QStringLiteral("http://www.tornivo.example");

bool TfrmMain::addressRuleHolds(QStringView text)
{
    return AddressRule::holds(text);
}

TfrmMain::TfrmMain() : ui(std::make_unique<Ui::TfrmMain>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Раскрутка сайта tornivo v" TORNIVO_VERSION));
    ui->Label1->setText(QStringLiteral("Укажите адрес сайта, который надо раскрутить, например ") +
                        DefaultAddress);
    ui->url->setText(DefaultAddress);
    finishLayout();
    setFocusStart(ui->Panel1);
    fitWidthToText(ui->Label1);
    ui->url->selectAll();

    Timer1 = new Timer(1000, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new Timer(10000, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Continue comes back at Timer2's tick: a renderer that keeps the user's next site waiting
    // longer than that is hung. One that nothing waits for, busy with a big page, is left
    // longer.
    ui->WebBrowser1->setHangLimit(Timer2->interval());

    connect(ui->url, &QLineEdit::textChanged, this, &TfrmMain::urlChange);
    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmMain::btnNextClick);
    connect(ui->WebBrowser1, &Browser::progressChange, this, &TfrmMain::WebBrowser1ProgressChange);
    connect(ui->WebBrowser1, &Browser::documentComplete, this,
            &TfrmMain::WebBrowser1DocumentComplete);
    connect(Timer1, &Timer::timeout, this, &TfrmMain::Timer1Timer);
    connect(Timer2, &Timer::timeout, this, &TfrmMain::Timer2Timer);

    // Continue is the page's default button: Enter in the address box or on Continue.
    ui->url->installEventFilter(this);
    ui->btnNext->installEventFilter(this);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::setStartAddress(const QString &address)
{
    ui->url->setText(address);
    ui->url->selectAll();
    urlChange();
}

void TfrmMain::enableContinue()
{
    ui->btnNext->setEnabled(true);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const auto held =
                key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (!held && ui->btnNext->isEnabled())
                ui->btnNext->click();
            return true;
        }
    }
    return PageWindow::eventFilter(watched, event);
}

void TfrmMain::urlChange()
{
    ui->btnNext->setEnabled(addressRuleHolds(ui->url->text()));
}

void TfrmMain::btnNextClick()
{
    ui->btnNext->setEnabled(false);
    Timer2->setEnabled(true);
    ui->WebBrowser1->navigate(ui->url->text());
}

void TfrmMain::WebBrowser1ProgressChange(int Progress, int ProgressMax)
{
    ui->StatusBar->showMessage(
        QStringLiteral("Загрузка документа: %1/%2").arg(Progress).arg(ProgressMax));
    repaint();
}

void TfrmMain::WebBrowser1DocumentComplete()
{
    // A document that completes after the page was left (a late frame, a site that
    // navigates by itself) would capture whatever now lies where the browser was: ignored.
    if (!isVisible())
        return;
    Timer2->setEnabled(false);
    Timer1->setEnabled(true);
}

void TfrmMain::Timer1Timer()
{
    Timer1->setEnabled(false);
    // The browser's position in the content panel, taken as a point of the page's client
    // area (the panel lies at its origin) and carried to the screen.
    const QPoint topLeft = mapToGlobal(ui->WebBrowser1->pos());
    frmPreview->copyScreenToPicture(QRect(topLeft, ui->WebBrowser1->size()), ui->WebBrowser1);
    pageHandOff(this, frmPreview);
}

void TfrmMain::Timer2Timer()
{
    ui->btnNext->setEnabled(true);
}

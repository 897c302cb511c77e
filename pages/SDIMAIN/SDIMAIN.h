// SPDX-License-Identifier: MIT
#pragma once

#include "shell/pagewindow.h"
#include "platform/timer/timer.h"

#include <QStringView>
#include <memory>

namespace Ui {
class TfrmMain;
}

// The address page, the wizard's first page and main window: the user types the address of
// a site, Continue loads it in the embedded browser, and one second after the document is
// complete the browser's area of the screen is copied into the preview page.
class TfrmMain : public PageWindow
{
    Q_OBJECT
public:
    // The maker's home page: fills the address box at start and ends the example text.
    static const QString DefaultAddress;

    // Continue is available for an address that starts with "http://" or "https://"
    // (exactly so, at the first character) and is longer than 10 characters.
    static bool addressRuleHolds(QStringView text);

    TfrmMain();
    ~TfrmMain() override;

    // An address given to the program at start: it replaces the default address in the box,
    // selected as that one is, and Continue follows the address rule as when it is typed.
    // Nothing is loaded.
    void setStartAddress(const QString &address);

    // The preparation of a hand-off back to this page: Continue becomes available.
    void enableContinue();

public slots:
    void urlChange();
    void btnNextClick();
    void WebBrowser1ProgressChange(int Progress, int ProgressMax);
    void WebBrowser1DocumentComplete();
    void Timer1Timer();
    void Timer2Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmMain> ui;
    Timer *Timer1; // the capture delay
    Timer *Timer2; // gives Continue back while no document completes
};

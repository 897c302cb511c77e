// SPDX-License-Identifier: MIT
#pragma once

#include "shell/pagewindow.h"

#include <memory>

namespace Ui {
class TfrmPreview;
}

// The preview page: shows the captured picture of the site for confirmation.
class TfrmPreview : public PageWindow
{
    Q_OBJECT
public:
    TfrmPreview();
    ~TfrmPreview() override;

    // The capture's copy: Image1 takes the size of the screen area and its picture the
    // pixels the screen shows there; the widget shown in that area stands in where the
    // screen cannot be read.
    void copyScreenToPicture(const QRect &screenArea, QWidget *shownThere);

public slots:
    void btnNextClick();
    void btnPrevClick();
    void FormClose();

private:
    std::unique_ptr<Ui::TfrmPreview> ui;
};

#pragma once

#include "app/pagewindow.h"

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

    std::unique_ptr<Ui::TfrmPreview> ui;

public slots:
    void btnNextClick();
    void btnPrevClick();
    void FormClose();
};

#pragma once

#include "app/pagewindow.h"

#include <memory>

namespace Ui {
class TfrmTheEnd;
}

// The farewell page: thanks the user and opens the links in its text.
class TfrmTheEnd : public PageWindow
{
    Q_OBJECT
public:
    TfrmTheEnd();
    ~TfrmTheEnd() override;

    std::unique_ptr<Ui::TfrmTheEnd> ui;

public slots:
    void btnNextClick();
    void btnPrevClick();
    void FormClose();
};

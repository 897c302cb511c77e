#pragma once

#include "app/pagewindow.h"
#include "platform/timer.h"

#include <memory>

namespace Ui {
class Tfrm3D;
}

// The scene page: the captured site on a spinning card.
class Tfrm3D : public PageWindow
{
    Q_OBJECT
public:
    Tfrm3D();
    ~Tfrm3D() override;

    std::unique_ptr<Ui::Tfrm3D> ui;
    Timer *Timer1; // the spin-up tick
    qint32 spinSpeed = 0; // degrees per second

public slots:
    void btnNextClick();
    void btnPrevClick();
    void Timer1Timer();
    void FormClose();
};

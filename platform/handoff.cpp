#include "platform/handoff.h"

#include <QWidget>

void pageHandOff(QWidget *from, QWidget *to, const std::function<void()> &prepare)
{
    // pos() and move() of a window are its outer (frame) position.
    to->move(from->pos());
    if (prepare)
        prepare();
    to->show();
    to->raise();
    to->activateWindow();
    from->hide();
}

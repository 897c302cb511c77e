// SPDX-License-Identifier: MIT
#include "platform/handoff.h"

#include <QWidget>

void pageHandOff(QWidget *from, QWidget *to, const std::function<void()> &prepare)
{
    // All pages wear the same frame. Once the window system has told the leaving page's
    // frame, its client position is exact (pos() may still lag behind a drag), and the target's
    // client area goes there. Until then the page stands where it was put, its frame at pos().
    if (from->frameGeometry() != from->geometry())
        to->setGeometry(QRect(from->geometry().topLeft(), to->size()));
    else
        to->move(from->pos());
    if (prepare)
        prepare();
    to->show();
    to->raise();
    to->activateWindow();
    from->hide();
}

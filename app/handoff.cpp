#include "app/handoff.h"

#include <QWidget>

void pageHandOff(QWidget *from, QWidget *to, const std::function<void()> &prepare)
{
    // All pages wear the same frame, so the target's client area goes where the leaving
    // page's is. The client position is right as soon as a window is mapped; the frame
    // position (pos()) only once the window system has told the frame of both windows, which
    // after a drag or before a page's first showing it may not have yet.
    to->setGeometry(QRect(from->geometry().topLeft(), to->size()));
    if (prepare)
        prepare();
    to->show();
    to->raise();
    to->activateWindow();
    from->hide();
}

// SPDX-License-Identifier: MIT
#include "platform/contentpanel.h"

#include <QPainter>
#include <qdrawutil.h>

ContentPanel::ContentPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(BevelWidth);
    // The contents margins hold all three: outer bevel, border and inner bevel.
    const int inset = BevelWidth + BorderWidth + BevelWidth;
    setContentsMargins(inset, inset, inset, inset);
}

void ContentPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int outer = BevelWidth + BorderWidth;
    qDrawShadePanel(&painter, rect().adjusted(outer, outer, -outer, -outer), palette(), true,
                    BevelWidth);
}

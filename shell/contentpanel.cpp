// SPDX-License-Identifier: MIT
#include "shell/contentpanel.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

ContentPanel::ContentPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(BevelWidth);
    // The contents margins hold all three: outer bevel, border and inner bevel.
    const int inset = BevelWidth + BorderWidth + BevelWidth;
    setContentsMargins(inset, inset, inset, inset);
    // The browser takes the focus into a widget of its own inside it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            update();
    });
}

void ContentPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int outer = BevelWidth + BorderWidth;
    qDrawShadePanel(&painter, rect().adjusted(outer, outer, -outer, -outer), palette(), true,
                    BevelWidth);
    const QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) {
        // Two pixels of the border, right outside the inner bevel.
        const QRect bevel = rect().adjusted(outer, outer, -outer, -outer);
        const QRect frame = bevel.adjusted(-2, -2, 2, 2);
        painter.setClipRegion(QRegion(frame).subtracted(QRegion(bevel)));
        painter.fillRect(frame, palette().highlight());
    }
}

// SPDX-License-Identifier: MIT
#include "platform/picture/pictureview.h"

#include <QPainter>

// Paints the current picture, if any, at each repaint.
PictureView::PictureView(QWidget *parent) : QWidget(parent) {}

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // At device pixel ratio 2, 200 picture pixels cover 100 logical ones.
    painter.drawPixmap(0, 0, m_picture);
}

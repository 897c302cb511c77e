// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPainter>
#include <QPixmap>

// The benchmark's picture of a capture: 720 x 432, its top-left quarter in the given colour,
// the bottom-right one dark green, and lines across it so that every mipmap level differs.
inline QPixmap testPicture(QColor colour)
{
    QPixmap picture(720, 432);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 360, 216, colour);
    painter.fillRect(360, 216, 360, 216, Qt::darkGreen);
    for (int x = 0; x < 720; x += 24)
        painter.drawLine(x, 0, 719 - x, 431);
    return picture;
}

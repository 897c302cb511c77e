// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QRect>

class QWidget;

// Copies what the screen shows in a rectangle (screen coordinates, device-independent
// pixels) into a picture, one picture pixel per physical screen pixel. The picture is made
// on the first copy, white and of the rectangle's size, and overwritten whole by every later
// one; what lies off the desktop comes out white. Where the screen cannot be read, the window
// of the widget `standIn` is read instead (Xwayland keeps each window's pixels but none of the
// screen's), and where that cannot be read either (Wayland), `standIn` is rendered in its
// place. Throws Failure when there is no screen, or nothing could be read.
void copyScreen(const QRect &source, QPixmap &picture, QWidget *standIn);

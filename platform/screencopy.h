// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QRect>

class QWidget;

// Copies what the screen shows in a rectangle (screen coordinates, device-independent
// pixels) into a picture, one picture pixel per physical screen pixel. The picture is made
// on the first copy, white and of the rectangle's size, and overwritten whole by every later
// one; what lies off the desktop comes out white. Where the platform cannot read the screen
// (Wayland gives nothing back), the widget `standIn` is rendered in its place. Throws Failure
// when there is no screen, or nothing could be read.
void copyScreen(const QRect &source, QPixmap &picture, QWidget *standIn);

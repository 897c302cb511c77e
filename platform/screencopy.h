#pragma once

#include <QPixmap>
#include <QRect>

class QWidget;

// Copies what the screen shows in a rectangle (screen coordinates, device-independent
// pixels) into a picture, one picture pixel per physical screen pixel. The picture is made
// on the first copy, white and of the copied size, and overwritten whole by every later one.
// Where the platform cannot read the screen (Wayland gives nothing back), the widget
// `stand_in` is rendered in its place. Throws Failure when there is no screen to read.
void copyScreen(const QRect &source, QPixmap &picture, QWidget *standIn);

// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

class QScreen;

// The window system under Qt: what it lets a program do differs (an X window manager frames
// and places windows by their exact device pixels; a Wayland compositor places every window
// itself and lets no program read the screen).
enum class WindowSystem { X11, Wayland, Other };

WindowSystem windowSystem();

// Whether a program can read what the screen shows. Not on Wayland, nor on the X server a
// Wayland compositor runs for X programs (Xwayland): its root window holds no pixels, and reads
// black, while each window keeps its own.
bool screenIsReadable();

// A screen's geometry in device pixels: each screen's logical geometry starts where its device
// pixels start.
QRect deviceGeometry(const QScreen *screen);
// The desktop of all screens in device pixels. With screens of different scales, Qt's logical
// layout of them has gaps and overlaps.
QRect deviceDesktop();

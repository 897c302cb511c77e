// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>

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

// Before the application object: why none of the window systems Qt is to try (the -platform
// option's, else QT_QPA_PLATFORM's, else Wayland where the session is one, then X) can be
// opened, as a line for the user that names what to check; empty when one can be, or when
// Qt is asked for a platform of another kind. Qt itself would end the process with an abort.
QString unreachableDisplay(const QString &platformOption, const QString &displayOption);

// A screen's geometry in device pixels: each screen's logical geometry starts where its device
// pixels start.
QRect deviceGeometry(const QScreen *screen);
// The desktop of all screens in device pixels. With screens of different scales, Qt's logical
// layout of them has gaps and overlaps.
QRect deviceDesktop();

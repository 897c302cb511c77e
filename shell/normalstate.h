// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

// Keeps a page of fixed size out of the maximized and full-screen states, at its size and
// place. On Wayland, where Qt draws the title bar itself, its maximize box is there whatever the
// window asks for, and the request goes to the compositor at once; the compositor would then
// want the window at the size of the screen and end the program when it keeps its own: the
// request is withdrawn before the compositor answers it. On X a window manager may carry out
// such a request from its window menu, a key or a task bar whatever the page's size hints say,
// stretching the page over the screen: the page asks to be normal again at once, and goes back
// to where it last stood normal. Shading and iconifying leave the page's size and place alone.
void keepNormalState(QWidget *page);

// Whether a client size in device pixels is the page's own, give or take what a window
// manager's frame changes of it; a stretched page's is far from it.
bool isOwnDeviceSize(const QWidget *page, QSize deviceSize);

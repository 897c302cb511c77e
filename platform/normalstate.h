// SPDX-License-Identifier: MIT
#pragma once

class QWindow;

// Keeps a window of fixed size out of the maximized state. On Wayland, where Qt draws the
// title bar itself, its maximize box is there whatever the window asks for, and the request
// goes to the compositor at once; the compositor would then want the window at the size of
// the screen and end the program when it keeps its own. The request is withdrawn before the
// compositor answers it. Elsewhere the window manager already offers no maximize box.
void keepNormalState(QWindow *window);

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

// Moves the wizard from one page to another: the target takes the leaving page's position,
// gets its preparation, is shown, brought to the front and activated, and only then is the
// leaving page hidden. It checks nothing: all steps run whatever the pages' states.
void pageHandOff(QWidget *from, QWidget *to, const std::function<void()> &prepare = {});

// How long a hand-off waits for the window manager to let go of a target hidden a moment ago
// before it shows the target anyway.
constexpr int WindowManagerWaitMs = 2000;

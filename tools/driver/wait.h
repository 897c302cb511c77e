// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Waits that keep a real event loop turning, so that the browser engine's work goes on at its
// own pace meanwhile (Qt Test's waits sleep between turns and slow its loads many times over).

// How long a wait for what is due (a display or a window manager starting, a window, a page, a
// load, a program's end) goes on before it takes it for lost: seconds when idle, but a machine
// busy with other builds and tests may hold one back for much longer while nothing is wrong.
// The tools' one bound, as the tests have theirs; a single look of a poll keeps a short one.
constexpr int DueWaitMs = 60000;

// Waits until `condition` holds or `timeoutMs` have passed; returns whether it holds.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);
// Lets the event loop run for `ms` milliseconds.
void runEventLoop(int ms);

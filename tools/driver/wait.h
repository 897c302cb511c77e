// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Waits that keep a real event loop turning, so that the browser engine's work goes on at its
// own pace meanwhile (Qt Test's waits sleep between turns and slow its loads many times over).

// Waits until `condition` holds or `timeoutMs` have passed; returns whether it holds.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);
// Lets the event loop run for `ms` milliseconds.
void runEventLoop(int ms);

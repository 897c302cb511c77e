// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// A window's place on the X screen in device pixels. Qt's own position is logical and rounded
// (a device pixel off at scales like 1.5 and 2), may lag behind a drag, and counts as the
// frame's corner while Qt does not yet know the frame. Off X these do nothing.

// Where a shown window's client area lies, as the X server has it now.
std::optional<QPoint> deviceClientOrigin(const QWidget *window);
// Moves a window's client area there; a window manager places a window of static gravity, as
// Qt gives those placed by their client area, by it.
void moveDeviceClient(const QWidget *window, QPoint origin);

// Waits, for at most `limitMs`, until the window manager has finished withdrawing a hidden
// window (it removes the window's WM_STATE or sets it to Withdrawn). A window mapped again
// before that is still the child of the frame the window manager is taking down, and some
// (icewm) then never manage it: it stays off the screen. True once withdrawn, or when there
// is nothing to wait for (off X, never managed, no window manager).
bool waitUntilWithdrawn(const QWidget *window, int limitMs);

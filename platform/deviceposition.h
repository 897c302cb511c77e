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

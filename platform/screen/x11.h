// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Everything the program asks of the X server: where its windows are and how large, in device
// pixels. Qt's own positions and sizes are logical and rounded (a device pixel off at scales
// like 1.5 and 2), may lag behind a drag, and count from the frame's corner while Qt does not
// yet know the frame. Off X, and for a window not yet created, these find nothing and do
// nothing.

// The window manager's frame around a window, as an X window manager reports it. None off X;
// invalid while there is no such report (no window manager, or none yet: a window manager
// withdraws it from a hidden window and reports it again once it has framed the window anew).
std::optional<QSize> deviceFrame(const QWidget *window);

// Gives a window's client area a size that no whole logical size gives (at scales like 1.5
// and 2 a frame leaves such a size).
void setDeviceClientSize(const QWidget *window, QSize size);

// A window's client area's size, as the X server has it now.
std::optional<QSize> deviceClientSize(const QWidget *window);

// Where a shown window's client area lies, as the X server has it now.
std::optional<QPoint> deviceClientOrigin(const QWidget *window);

// Where and how large the window manager last reported a shown window's client area since it
// showed it: where it placed it, where the user left it after a drag, or where it stretched it;
// empty until it has reported it. The X server may have the window elsewhere already, where
// the window manager or the program moved it again and it has not reported it (not every
// window manager reports each move).
std::optional<QRect> reportedDeviceClientGeometry(const QWidget *window);

// Where a window's content is drawn on the screen: its client area's origin, but for a window
// drawn through OpenGL (the browser's), whose content may stand a pixel higher.
std::optional<QPoint> deviceContentOrigin(const QWidget *window);

// What a shown window holds in a rectangle of the screen (device pixels), read from the window
// itself, as it would show it uncovered: where the X server keeps no pixels on its root
// (Xwayland), each window still has its own. Null when the rectangle is not wholly within
// the window and the screen, or the window's pixels come in a form not read here.
QImage deviceWindowPixels(const QWidget *window, QRect rect);

// Whether the window manager holds the window maximized (either way) or full-screen, by the
// state it gives the window (_NET_WM_STATE).
bool isStretchedByWindowManager(const QWidget *window);

// Asks the window manager to take the window out of the maximized and full-screen states.
void askNormalState(const QWidget *window);

// Whether the window is on the screen for the X server: mapped, by the window manager too.
// Until then the X server has it where it was before the last move was asked for.
bool isViewable(const QWidget *window);

// Moves a window's client area there; a window manager places a window of static gravity, as
// Qt gives those placed by their client area, by it.
void moveDeviceClient(const QWidget *window, QPoint origin);

// Has Qt take the X server's reports on where a top-level window stands as they were made, each
// of them (Qt would otherwise drop a report when a newer one waits behind it).
// Qt asks the X server where a reported window is, and by then a window manager may have
// taken the window into a new frame, still at the screen's corner: Qt would take the page to be
// there (on monitors of different scales, on the other monitor, at its scale) and size and
// place it for it. Reports made while the window is in a frame not yet on the screen are
// dropped: the window manager's own report follows once it has placed the frame. So are those
// on a window not on the screen that give a place other than the one it was last moved to
// here: a window manager carries out a hidden window's moves and sizes one at a time, and a
// report between them (the new size at the old place) gives a place the window is leaving.
// Installed once, on X only.
void takePlacesAsReported();

// Waits, for at most `limitMs`, until the window manager has finished withdrawing a hidden
// window (it removes the window's WM_STATE or sets it to Withdrawn). A window mapped again
// before that is still the child of the frame the window manager is taking down, and some
// (icewm) then never manage it: it stays off the screen. True once withdrawn, or when there
// is nothing to wait for (off X, never managed, no window manager).
bool waitUntilWithdrawn(const QWidget *window, int limitMs);

// For a window shown or hidden while the window manager is behind (shown before it finished
// withdrawing the window, hidden before it mapped it): whatever the window manager does late
// leaves the window shown or hidden as it is now, until the program shows or hides it again.
void holdAgainstLateWindowManager(const QWidget *window);

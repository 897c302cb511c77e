// SPDX-License-Identifier: MIT
#include "shell/handoff.h"

#include "platform/screen/x11.h"

#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// Where the last hand-off put a page's client area, in device pixels.
const char PlacedAt[] = "tornivoPlacedAt";

// Puts a window that is not shown with its client area at a point of the X screen in device
// pixels. Qt gives it static gravity, placed by its client area, so the window manager maps it
// there and draws the frame around it.
void placeDeviceClient(QWidget *window, QPoint origin)
{
    window->winId(); // the native window, before it is mapped
    if (!window->windowHandle())
        return;
    // Qt moves a hidden widget's native window only as it shows it, and only when its own
    // idea of the window's place differs from the widget's: given now, it is not sent again
    // over the exact one.
    window->windowHandle()->setGeometry(window->geometry());
    moveDeviceClient(window, origin);
}

} // namespace

void pageHandOff(QWidget *from, QWidget *to, const std::function<void()> &prepare)
{
    // All pages wear the same frame: the target's client area goes where the leaving page's
    // is, and so its frame where the leaving page's frame is, whether Qt knows the frame yet
    // or not. On X the corner is carried in device pixels; a leaving page that is already
    // hidden gives its last position as Qt has it.
    //
    // The target may have been hidden a moment ago (a quick Back, a window manager slow under
    // load): it is placed and mapped only once the window manager has let go of it. One that
    // never does must not keep the page from the screen for long: the page is shown anyway,
    // and kept shown through what the window manager does once it catches up.
    const bool letGo = waitUntilWithdrawn(to, WindowManagerWaitMs);
    const bool leavingOnScreen = isViewable(from);
    // A leaving page the window manager has not mapped yet still stands, for the X server,
    // where it stood before the last hand-off put it: it is where that hand-off put it.
    std::optional<QPoint> device = deviceClientOrigin(from);
    if (device && !leavingOnScreen && from->property(PlacedAt).isValid())
        device = from->property(PlacedAt).toPoint();
    if (device)
        to->setProperty(PlacedAt, *device);
    to->setGeometry(QRect(from->geometry().topLeft(), to->size()));
    if (device && !to->isVisible())
        placeDeviceClient(to, *device);
    if (prepare)
        prepare();
    to->show();
    if (!letGo)
        holdAgainstLateWindowManager(to);
    // Qt writes its own, rounded, position into the size hints as it shows a window, and some
    // window managers (icewm) map a window there: the exact one goes after it.
    if (device)
        moveDeviceClient(to, *device);
    to->raise();
    to->activateWindow();
    from->hide();
    // Hidden before the window manager has mapped it, a page may yet be mapped by it, late.
    if (!leavingOnScreen)
        holdAgainstLateWindowManager(from);
}

// SPDX-License-Identifier: MIT
#pragma once

// The virtual desktops, by job: the catalogue of desktops (desktopsetup.h), their servers
// (desktop.cpp), the tools that look at them and drive them (desktoptools.cpp) and the
// program's process on them (tornivoprocess.h). Including this header brings them all.
#include "tools/desktop/desktopsetup.h"
#include "tools/desktop/tornivoprocess.h"
#include "tools/driver/pagelayout.h"
#include "tools/driver/pages.h"
#include "tools/driver/wait.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <QSize>
#include <QUrl>
#include <functional>
#include <memory>

// A virtual display of its own (X by default 24-bit, 1280 x 1024, with openbox; or any of
// DesktopSetup's), for tests that start tornivo as a user would and drive it from outside with
// xdotool and wmctrl, or run in process on it.
//
// On Wayland the compositor (weston) runs in a window filling an X display of the setup's
// screen size. The program is a Wayland client; the tools work on the X display, where the
// compositor's window holds the keyboard focus: keys go to the page the compositor made
// active and clicks to what is under them. The tools cannot tell the program's windows apart
// there: a page is found on the screen, against the compositor's solid background, and the
// functions below that take a window's title or id are for X desktops alone.
class VirtualDesktop
{
public:
    explicit VirtualDesktop(const DesktopSetup &setup = DesktopSetup());
    ~VirtualDesktop();

    const DesktopSetup &setup() const { return m_setup; }
    bool isReady() const { return m_ready; }
    QString display() const { return m_display; }

    // Runs a command on this display (on Wayland: on the X display the compositor is shown
    // on) and returns what it printed (trimmed); empty on failure or when it has not ended
    // within `timeoutMs` (what is due unless a poll asks for less).
    QString run(const QString &program, const QStringList &arguments,
                int timeoutMs = DueWaitMs) const;
    // Waits for a window whose title is exactly `title`; returns its id or an empty string.
    QString waitForWindow(const QString &title, int timeoutMs = DueWaitMs) const;
    // Waits for a window whose title is exactly `title` that has the keyboard focus. The
    // program replaces the address page's first native window once the browser is set up; the
    // page is the one that stays, which is then made active.
    QString waitForActiveWindow(const QString &title, int timeoutMs = DueWaitMs) const;
    bool isWindowVisible(const QString &title) const;
    // Asks the window manager to close the window, as its close box does; false when there
    // was no such window to ask for.
    bool closeWindow(const QString &title) const;
    // A window's client area on the screen, and its outer rectangle: the client area and
    // the frame around it.
    QRect clientGeometry(const QString &id) const;
    QRect outerGeometry(const QString &id) const;
    // A left click at a point of a window's client area.
    void click(const QString &id, QPoint point) const;
    // Drags a framed window by its title bar with the mouse, by `offset` device pixels; true
    // once the window has moved.
    bool drag(const QString &id, QPoint offset) const;
    // The places of a page's components in a window's client area, in device pixels, at the
    // scale of the monitor the window is on.
    pagelayout::DeviceClient deviceClient(const QString &id) const;
    // A click on a component of a page shown in a window, at its centre, found in the page's
    // layout.
    void press(const QString &id, Page page, const QString &component) const;
    // A click on a page's forward button (Continue, Promote, Finish or Exit).
    void clickForward(const QString &id, Page page) const;
    // A click on a page's Back button.
    void clickBack(const QString &id, Page page) const;
    // Waits until a page's forward button is drawn enabled (dark text) or disabled (greyed),
    // looking twice a second; false when it is not within `timeoutMs`. Until a window newly
    // shown has painted, the screen still shows what lay there: the page it replaced.
    bool waitForForwardLook(const QString &id, Page page, bool enabled, int timeoutMs) const;
    // Whether a window is shown (mapped and viewable).
    bool isMapped(const QString &id) const;
    // Types an address into the address page over what its box holds and presses Enter.
    void typeAddress(const QString &id, const QUrl &address) const;
    // What the screen shows of a window's client area.
    QImage screenshot(const QString &id) const;

    // What the whole screen shows (on Wayland, the compositor's output).
    QImage screen() const;
    // On Wayland: the one page on the screen, as drawn with Qt's own decoration (its outer
    // rectangle): the bounding box of what is not the background, the pointer aside. Empty
    // when none is shown.
    QRect pageOnScreen(const QImage &screen) const;
    // On Wayland: a left click at a point of the screen; the pointer then goes back to rest,
    // in the top-left corner.
    void clickOnScreen(QPoint point) const;

    // The window manager's (or compositor's) process id; 0 without one.
    qint64 windowManagerProcessId() const
    {
        return m_windowManager ? m_windowManager->processId() : 0;
    }

    // The environment of programs that run on this desktop.
    QProcessEnvironment environment() const { return m_environment; }

    // The compositor's background, which no page has.
    static constexpr QRgb WaylandBackground = 0xff406080;

private:
    bool startXServer(QSize screen);
    void startX();
    void startWayland();
    void startGnome();
    // Whether an X display's lock file names a process that runs.
    static bool isHeldLock(const QString &path);
    void restPointer() const;
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs) const;

    // On Wayland the compositor draws the pointer into its output, wherever it last was: it
    // rests in the top-left corner, and what is drawn in this square there is not looked at.
    static constexpr int PointerCorner = 48;

    DesktopSetup m_setup;
    bool m_ready = false;
    QString m_display;
    std::unique_ptr<QTemporaryDir> m_runtime; // the compositor's socket folder
    QProcessEnvironment m_environment;
    // The tools' (xdotool, import): the program's, but on Wayland the X display's.
    QProcessEnvironment m_toolEnvironment;
    std::unique_ptr<QProcess> m_server;
    // The window manager or the Wayland compositor.
    std::unique_ptr<QProcess> m_windowManager;
    // The compositor's session bus, where it needs one (mutter).
    std::unique_ptr<QProcess> m_bus;
};

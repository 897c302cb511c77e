// SPDX-License-Identifier: MIT
#pragma once

#include "pagelayout.h"
#include "scratchhome.h"
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <QSize>
#include <QUrl>
#include <csignal>
#include <functional>
#include <memory>

// What a virtual desktop is like: the screen, its monitors, the scale the program runs at and
// the window manager. The tests run on each of the desktops listed by names().
struct DesktopSetup
{
    QString name = QStringLiteral("openbox");
    QSize screen{1280, 1024};
    // Further RandR monitors right of the first (or below it, stacked), each of its own size
    // and scale ("" keeps the program's); the first monitor is the rest of the screen's width,
    // as high as firstMonitorHeight or the whole screen (stacked: the rest of its height, as
    // wide as the screen).
    QList<QSize> monitors;
    int firstMonitorHeight = 0;
    bool stacked = false;
    // The program's QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS; empty: unset.
    QString scaleFactor;
    QString screenScaleFactors;
    // "openbox", "icewm", "" for none, or "weston": a Wayland compositor, shown in a window
    // of an X display of its own, where the tests' tools drive it; or "mutter": GNOME's
    // compositor, headless, with the X server it runs for X programs (a rootless Xwayland,
    // whose root window holds no pixels), where the tools drive the program as on X.
    QString windowManager = QStringLiteral("openbox");

    bool isWayland() const { return windowManager == QLatin1String("weston"); }
    bool isGnome() const { return windowManager == QLatin1String("mutter"); }
    // Whether the program can run on this desktop here (Qt's Wayland plugin may be missing).
    bool isSupported() const;
    // The monitors in device pixels, the first (primary) one first.
    QList<QRect> monitorGeometries() const;
    // The monitor that holds a point of the screen; the first one outside them all.
    int monitorAt(QPoint point) const;
    // The monitor that holds the desktop's centre, where the pages open, wholly on it.
    int centreMonitor() const;
    // The device pixels to a logical pixel on a monitor, and on the centre monitor. Qt gives a
    // window the scale of the monitor that holds its centre.
    qreal scale(int monitor) const;
    qreal scale() const;

    static QStringList names();
    // One of names(); an unknown name gives the plain openbox desktop.
    static DesktopSetup named(const QString &name);
    // The desktop the tests of this process run on (TORNIVO_TEST_DESKTOP), openbox if unset.
    static DesktopSetup current();
};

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
    // within `timeoutMs` (a minute unless a poll asks for less).
    QString run(const QString &program, const QStringList &arguments, int timeoutMs = 60000) const;
    // Waits for a window whose title is exactly `title`; returns its id or an empty string.
    QString waitForWindow(const QString &title, int timeoutMs = 30000) const;
    // Waits for a window whose title is exactly `title` that has the keyboard focus. The
    // program replaces the address page's first native window once the browser is set up; the
    // page is the one that stays, which is then made active.
    QString waitForActiveWindow(const QString &title, int timeoutMs = 30000) const;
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
    // A click on a component of a page ("address", "preview", "scene" or "farewell") shown
    // in a window, at its centre, found in the page's layout.
    void press(const QString &id, const QString &page, const QString &component) const;
    // A click on a page's forward button (Continue, Promote, Finish or Exit).
    void clickForward(const QString &id, const QString &page) const;
    // A click on a page's Back button.
    void clickBack(const QString &id, const QString &page) const;
    // Waits until a page's forward button is drawn enabled (dark text) or disabled (greyed),
    // looking twice a second; false when it is not within `timeoutMs`. Until a window newly
    // shown has painted, the screen still shows what lay there: the page it replaced.
    bool waitForForwardLook(const QString &id, const QString &page, bool enabled,
                            int timeoutMs) const;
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
    void restPointer() const;
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs) const;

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

// A process of tornivo itself, with HOME, the XDG folders and its working folder in fresh
// temporary folders, so a test can check that it wrote nothing. The benchmark runs its
// reference programs the same way, naming them as `program`.
class TornivoProcess
{
public:
    explicit TornivoProcess(const VirtualDesktop &desktop,
                            const QProcessEnvironment &extra = QProcessEnvironment(),
                            const QString &program = QString(),
                            const QStringList &arguments = QStringList());
    ~TornivoProcess();

    QProcess &process() { return m_process; }
    bool finished(int timeoutMs);
    // Every file or folder that appeared under the temporary HOME and working folder.
    QStringList writtenFiles() const { return m_folders.writtenFiles(); }
    QString home() const { return m_folders.path("home"); }
    // Browser engine processes of this run still alive (after the program ended: left behind).
    QList<qint64> browserProcesses() const;

private:
    ScratchFolders m_folders;
    QProcess m_process;
};

// Makes a process about to start end when this test program ends, however it ends (also by
// an abort or a SIGKILL, which run no destructor): the kernel sends it `signal` then. Every
// process the tests' support starts is made so.
void endWithThisProcess(QProcess &process, int signal = SIGTERM);

// When TORNIVO_TEST_DESKTOP names a desktop and this process is not yet on it: starts that
// desktop, runs this test program again on it with the same arguments, and returns its exit
// status. Returns -1 where the test should run here and now.
int runOnTestDesktop(int argc, char *argv[]);

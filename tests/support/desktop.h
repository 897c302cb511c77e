#pragma once

#include "scratchhome.h"
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>

#include <QUrl>
#include <memory>

// A virtual X display of its own (24-bit, 1280 x 1024) with a real window manager, for
// tests that start tornivo as a user would and drive it from outside with xdotool and wmctrl.
class VirtualDesktop
{
public:
    VirtualDesktop();
    ~VirtualDesktop();

    bool isReady() const { return m_ready; }
    QString display() const { return m_display; }

    // Runs a command on this display and returns what it printed (trimmed); empty on failure.
    QString run(const QString &program, const QStringList &arguments, int timeoutMs = 10000) const;
    // Waits for a window whose title is exactly `title`; returns its id or an empty string.
    QString waitForWindow(const QString &title, int timeoutMs = 30000) const;
    bool isWindowVisible(const QString &title) const;
    // Asks the window manager to close the window, as its close box does.
    void closeWindow(const QString &title) const;
    // A window's client area on the screen, and its outer rectangle: the client area and
    // the frame around it.
    QRect clientGeometry(const QString &id) const;
    QRect outerGeometry(const QString &id) const;
    // A left click at a point of a window's client area.
    void click(const QString &id, QPoint point) const;
    // A click on a page's forward button (Continue, Promote, Finish or Exit).
    void clickForward(const QString &id) const;
    // Types an address into the address page over what its box holds and presses Enter.
    void typeAddress(const QString &id, const QUrl &address) const;
    // What the screen shows of a window's client area.
    QImage screenshot(const QString &id) const;

    QProcessEnvironment environment() const { return m_environment; }

private:
    bool m_ready = false;
    QString m_display;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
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

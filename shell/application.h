// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class PageWindow;

// The program's application object: its title (task bar and error box), its main window,
// the error box for anything a handler throws, and the end of the program.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // From here on SIGTERM, SIGINT and SIGHUP (the desktop's log-out, Ctrl+C, a terminal
    // closed) end the program as a close does, with its clean-up and status 0, once its event
    // loop runs: a signal that comes before waits for it. Called before the application object
    // exists, by the program alone: a test's process still ends on them.
    static void endOnSignals();

    static Application *instance()
    {
        return qobject_cast<Application *>(QCoreApplication::instance());
    }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // Closing the main window is the request to end the program.
    PageWindow *mainWindow() const;
    void setMainWindow(PageWindow *window);

    // Shows the main window, centred on the virtual desktop, and runs the event loop.
    int run();
    // Asks the event loop to end; it does so when it next fetches an event.
    void terminate() { quit(); }

    // The error box's text for an error message: a full stop is appended when the
    // message's last character comes after the full stop in code order.
    static QString errorBoxText(const QString &message);
    // Top-left corner that centres a window of outerSize on a virtual desktop of the given
    // size, from the desktop's origin; never negative.
    static QPoint desktopCentre(QSize virtualDesktop, QSize outerSize);
    // Where a window of outerSize (logical pixels) goes to be centred on this desktop. The
    // desktop is measured in device pixels: with screens of different scales, Qt's logical
    // layout of them has gaps and overlaps. With several screens the window lies wholly on the
    // one that holds the desktop's centre, where it fits.
    static QPoint centredOnDesktop(QSize outerSize);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showError(const QString &message);

    QString m_title;
    QPointer<PageWindow> m_mainWindow;
    // The main window until its first hand-off, and whether it still is to be activated.
    QPointer<QWidget> m_activating;
    bool m_activationPending = false;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "shell/application.h"

#include <QString>

// Process-wide settings that must be in place before the application object exists:
// nothing written to disk by the graphics stack, one OpenGL format for every view
// (no multisampling, no wait for the vertical retrace), contexts shared with the browser, a
// quiet console unless TORNIVO_DEBUG is set, and nothing left behind in a session that has no
// bus or no runtime folder (or names one that is missing).
void prepareProcess();

// One window system for every way the program is started (the menu, a terminal, `make run`):
// X where there is an X server, Wayland where there is nothing else. The user's own choice,
// QT_QPA_PLATFORM or -platform, wins.
void chooseWindowSystem(int argc, char **argv);

// What the command line asks of the program. It is read before anything else, without a
// display: --help and --version print and end, a wrong command line is reported on stderr
// and ends with status 2, and Qt's own options (-display, -platform, -style, ...) are left
// for the application object to take.
struct CommandLine
{
    // The exit status when the program ends here; -1 to start.
    int exitStatus = -1;
    // The address to show instead of the default one; null when none was given.
    QString address;
    // Qt's -platform and -display options; null when not given.
    QString platform;
    QString display;

    static CommandLine read(int argc, char **argv);

    // Whether the application object will find a display to open, which Qt would otherwise
    // end the process for with an abort. When none opens, a line on stderr says which
    // setting to check.
    bool displayOpens() const;
};

// The program's start-up up to its event loop: the process settings, then the application
// object with the program's title. The program, its tests, the tour and the benchmark all
// start this way.
class Program
{
public:
    Program(int &argc, char **argv);

    Application &application() { return m_application; }

    // Creates the address page (showing startAddress, when given, instead of the default
    // address), shows it, builds the other three pages on the event loop's first turn and
    // runs the loop; the pages are destroyed once it has ended. The exit status is always 0.
    int run(const QString &startAddress = QString());

private:
    struct ProcessSettings
    {
        ProcessSettings(int argc, char **argv)
        {
            prepareProcess();
            chooseWindowSystem(argc, argv);
        }
    };

    ProcessSettings m_settings; // before the application object
    Application m_application;
};

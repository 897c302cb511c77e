// SPDX-License-Identifier: MIT
#pragma once

#include "platform/application.h"

// Process-wide settings that must be in place before the application object exists:
// nothing written to disk by the graphics stack, one OpenGL format for every view
// (no multisampling, no wait for the vertical retrace), contexts shared with the browser, and a
// quiet console unless TORNIVO_DEBUG is set.
void prepareProcess();

// The program's start-up up to its event loop: the process settings, then the application
// object with the program's title. The program, its tests, the tour and the benchmark all
// start this way.
class Program
{
public:
    Program(int &argc, char **argv);

    Application &application() { return m_application; }

    // Creates the address page, shows it, builds the other three pages on the event loop's
    // first turn and runs the loop; the pages are destroyed once it has ended. The exit
    // status is always 0.
    int run();

private:
    struct ProcessSettings
    {
        ProcessSettings() { prepareProcess(); }
    };

    ProcessSettings m_settings; // before the application object
    Application m_application;
};

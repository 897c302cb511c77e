// SPDX-License-Identifier: MIT
#include "app/startup.h"

// Settles command line, window system and display before Program is built, so that help or an
// error ends the process early.
int main(int argc, char *argv[])
{
    const CommandLine commandLine = CommandLine::read(argc, argv);
    if (commandLine.exitStatus >= 0)
        return commandLine.exitStatus;
    chooseWindowSystem(argc, argv);
    if (!commandLine.displayOpens())
        return 1;
    Application::endOnSignals();
    Program program(argc, argv);
    return program.run(commandLine.address);
}

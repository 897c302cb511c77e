// SPDX-License-Identifier: MIT
// A test program run again on the desktop TORNIVO_TEST_DESKTOP names.
#include "tests/support/testdesktop.h"

#include "tools/desktop/desktop.h"

#include <QCoreApplication>

#include <cstdio>

int runOnTestDesktop(int argc, char *argv[])
{
    // The second variable is set for the rerun below, so the child gets -1 here and runs its tests
    // instead of starting yet another desktop.
    if (!qEnvironmentVariableIsSet("TORNIVO_TEST_DESKTOP") ||
        qEnvironmentVariableIsSet("TORNIVO_ON_TEST_DESKTOP"))
        return -1;
    // Created after the early return, so a main that goes on to build its own application object
    // finds none in the way.
    QCoreApplication app(argc, argv);
    const DesktopSetup setup = DesktopSetup::current();
    if (!setup.isSupported()) {
        std::printf("SKIP: Qt's Wayland plugin is not installed\n");
        return 0;
    }
    VirtualDesktop desktop(setup);
    if (!desktop.isReady()) {
        std::fprintf(stderr, "FAIL: the desktop %s did not start\n", qPrintable(setup.name));
        return 1;
    }
    QProcessEnvironment environment = desktop.environment();
    environment.insert(QStringLiteral("TORNIVO_TEST_DESKTOP"), setup.name);
    environment.insert(QStringLiteral("TORNIVO_ON_TEST_DESKTOP"), QStringLiteral("1"));
    // Tests that make the window manager lag behind stop and resume it.
    environment.insert(QStringLiteral("TORNIVO_TEST_WINDOW_MANAGER"),
                       QString::number(desktop.windowManagerProcessId()));
    QProcess test;
    endWithThisProcess(test, SIGKILL);
    test.setProcessEnvironment(environment);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program's path is passed separately, so the first argument is dropped: "tst -v2
    // controls" passes on "-v2 controls".
    test.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    // Waits without a limit. A crashed child has no meaningful exit code and counts as 1.
    if (!test.waitForFinished(-1) || test.exitStatus() != QProcess::NormalExit)
        return 1;
    return test.exitCode();
}

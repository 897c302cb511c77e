// SPDX-License-Identifier: MIT
#pragma once

#include "app/startup.h"
#include "tests/support/testdesktop.h"
#include "tools/desktop/desktop.h"

#include <QTest>

// How long a test gives the window system, a load, a renderer, a timer or a program before it
// takes them for lost: the tools' bound, far more than they take beside busy processes, where
// Qt Test's own 5 s is not; CTest's limit for the test bounds the rest. A wait whose length is
// what the test is about (the watchdog's limits, a site left to run) says so where it is.
constexpr int DueMs = DueWaitMs;

// Like QTEST_MAIN, but with the program's own start-up, so that tests see the same title,
// error box, fonts and OpenGL format as the program.
#define TORNIVO_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (const int onDesktop = runOnTestDesktop(argc, argv); onDesktop >= 0)                    \
            return onDesktop;                                                                      \
        Program program(argc, argv);                                                               \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

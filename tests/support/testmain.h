// SPDX-License-Identifier: MIT
#pragma once

#include "app/startup.h"
#include "tests/support/testdesktop.h"
#include "tools/desktop/desktop.h"

#include <QTest>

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

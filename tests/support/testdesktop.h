// SPDX-License-Identifier: MIT
#pragma once

// When TORNIVO_TEST_DESKTOP names a desktop and this process is not yet on it: starts that
// desktop, runs this test program again on it with the same arguments, and returns its exit
// status. Returns -1 where the test should run here and now.
int runOnTestDesktop(int argc, char *argv[]);

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make test: installs what is missing, builds, and runs the tests side by side, each on a virtual
# display of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
scripts/build.sh Release -DTORNIVO_WERROR=ON
source scripts/env.sh
cd build/release
# A test function that hangs is ended by Qt Test after 300 s, with every thread's stack; CTest's
# limit stands a little above that, far below the hour and a half a CI run may take.
# Tests labelled known-fault show a fault not yet mended (tests/CMakeLists.txt says which).
# Two tests a core and one more: most of a test's time is spent waiting (for the card's spin-up,
# a renderer's limit, the capture's second, a window manager), and one a core leaves the
# processor idle for a third of the run.
exec ctest --output-on-failure --timeout 420 --parallel "$((2 * $(nproc) + 1))" -LE known-fault

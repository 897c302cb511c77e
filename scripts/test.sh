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
exec ctest --output-on-failure --timeout 600 --parallel "$(($(nproc) + 1))"

#!/usr/bin/env bash
# make test: installs what is missing, builds, runs every test under one virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
scripts/build.sh Release -DTORNIVO_WERROR=ON
source scripts/env.sh
cd build/release
exec ../../scripts/with-xvfb.sh ctest --output-on-failure --timeout 600

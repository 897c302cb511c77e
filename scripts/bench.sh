#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make bench: installs what is missing, builds in Release and prints the benchmark figures,
# on a virtual display when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
scripts/build.sh Release --target tornivo_bench
source scripts/env.sh
bench=build/release/bench/tornivo_bench
if [[ -z "${DISPLAY:-}" ]]; then
    # Wide enough for the page and two drawing windows beside each other, none covering another.
    XVFB_SCREEN=1920x1080x24 exec scripts/with-xvfb.sh "$bench"
fi
exec "$bench"

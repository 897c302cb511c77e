#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make run: installs what is missing, builds tornivo in Release and starts it. Without a display
# it says so first, then builds the guided tour instead and runs it on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "tornivo is a desktop program and needs a display; neither DISPLAY nor WAYLAND_DISPLAY is set."
    echo "Instead, a guided tour will run on a virtual display and take a picture of every page."
    target=tornivo_tour
else
    target=tornivo
fi
scripts/setup.sh run
scripts/build.sh Release --target "$target"
source scripts/env.sh
if [[ $target == tornivo_tour ]]; then
    folder="$PWD/build/tour"
    rm -rf "$folder"
    exec scripts/with-xvfb.sh build/release/tools/tour/tornivo_tour "$folder"
fi
exec build/release/app/tornivo

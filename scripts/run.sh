#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make run: installs what is missing, builds in Release and starts tornivo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
scripts/build.sh Release
source scripts/env.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "tornivo is a desktop program and needs a display; neither DISPLAY nor WAYLAND_DISPLAY is set."
    echo "Instead, a guided tour runs on a virtual display and takes a picture of every page."
    folder="$PWD/build/tour"
    rm -rf "$folder"
    exec scripts/with-xvfb.sh build/release/tools/tour/tornivo_tour "$folder"
fi
[[ -n "${WAYLAND_DISPLAY:-}" && -z "${DISPLAY:-}" ]] && export QT_QPA_PLATFORM=wayland
exec build/release/tornivo

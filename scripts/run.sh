#!/usr/bin/env bash
# make run: installs what is missing, builds in Release and starts tornivo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
scripts/build.sh Release
source scripts/env.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "tornivo is a desktop program and needs a display (DISPLAY or WAYLAND_DISPLAY is unset)." >&2
    exit 1
fi
[[ -n "${WAYLAND_DISPLAY:-}" && -z "${DISPLAY:-}" ]] && export QT_QPA_PLATFORM=wayland
exec build/release/tornivo

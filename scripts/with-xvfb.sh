#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a fresh virtual X display (24-bit, 1280 x 1024 unless XVFB_SCREEN gives
# another size, e.g. 1920x1080x24) and stops the display after it. The server picks a free
# display number itself, so that many can start at once. Both the display and the command end
# with this script however it ends, also when it is killed (a test runner's time limit): the
# kernel signals them then (setpriv --pdeathsig).
set -euo pipefail
number=$(mktemp)
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" \
    -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$number"' EXIT
# A minute covers a machine busy with other work.
for _ in $(seq 1200); do
    [[ -s $number ]] && break
    sleep 0.05
done
[[ -s $number ]] || { echo "with-xvfb.sh: Xvfb did not start within a minute" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$number")"
unset WAYLAND_DISPLAY
setpriv --pdeathsig KILL "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with a session bus and an accessibility bus of its own, with Qt's bridge to
# that bus switched on as when a screen reader runs: the tests of what assistive tools are told
# see Qt's accessibility active, events included, without a desktop's own bus.
set -euo pipefail
if [[ -z ${TORNIVO_A11Y_BUS:-} ]]; then
    exec env TORNIVO_A11Y_BUS=1 dbus-run-session -- "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true; wait "$launcher" 2>/dev/null || true' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"

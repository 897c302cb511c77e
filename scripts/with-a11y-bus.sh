#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with a session bus and an accessibility bus of its own, with Qt's bridge to
# that bus switched on as when a screen reader runs: the tests of what assistive tools are told
# see Qt's accessibility active, events included, without a desktop's own bus. The buses and the
# command end with this script however it ends (setpriv --pdeathsig).
set -euo pipefail
address=$(mktemp)
setpriv --pdeathsig TERM dbus-daemon --session --nofork --nosyslog --print-address=3 \
    3>"$address" >/dev/null 2>&1 &
daemon=$!
launcher=
trap 'kill $launcher "$daemon" 2>/dev/null || true; wait 2>/dev/null || true; rm -f "$address"' EXIT
for _ in $(seq 200); do
    [[ -s $address ]] && break
    sleep 0.05
done
[[ -s $address ]] || { echo "with-a11y-bus.sh: the session bus did not start" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address")
export DBUS_SESSION_BUS_ADDRESS
setpriv --pdeathsig TERM /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
setpriv --pdeathsig KILL "$@"

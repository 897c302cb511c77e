# SPDX-License-Identifier: MIT
# Sourced by the scripts: what every run of tornivo or its tests needs.
# Chromium refuses to start as root with its sandbox on; a normal user keeps it.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

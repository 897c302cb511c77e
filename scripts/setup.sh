#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages tornivo needs: "run" for building and running it, "package" adds
# what building and checking its Debian package uses, "test" adds what the tests and the
# benchmarks use, the package's checks included. Does nothing when all are present.
set -euo pipefail

run_packages=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
    libqt6opengl6-dev qt6-webengine-dev qt6-translations-l10n
    libgl-dev libx11-dev libgl1-mesa-dri libglx-mesa0
    fonts-wine fonts-dejavu-core
    xvfb xauth qt6-wayland libxcb1-dev libwayland-dev qt6-base-private-dev xdg-utils
)
package_packages=(dpkg-dev debhelper file lintian appstream desktop-file-utils git)
# dbus-x11: a run without a session bus is tested where D-Bus could start one by itself.
# mutter and xwayland: GNOME's compositor, run headless with the X server it starts for X programs.
test_packages=(openbox icewm fluxbox weston mutter xwayland xdotool wmctrl imagemagick x11-utils x11-xserver-utils procps gdb
               dbus-daemon at-spi2-core libglib2.0-bin dbus-x11 "${package_packages[@]}")
sanitizer_packages=(clang libclang-rt-14-dev)

wanted=("${run_packages[@]}")
case "${1:-run}" in
    run) ;;
    package) wanted+=("${package_packages[@]}") ;;
    test) wanted+=("${test_packages[@]}") ;;
    asan) wanted+=("${test_packages[@]}" "${sanitizer_packages[@]}") ;;
    *) echo "usage: $0 [run|package|test|asan]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

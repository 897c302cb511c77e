#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make package: builds the Debian source package and the binary package from this tree with
# dpkg-buildpackage (scripts/debian-package.sh), in a temporary folder, and checks both with
# lintian. The packages land in build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/debian-package.sh "$work/build" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
rm -rf build/package
mkdir -p build/package
cp "$work"/build/*.{dsc,tar.gz,tar.xz,deb,buildinfo,changes} build/package/
cd build/package
lintian --pedantic -I --fail-on error,warning,info,pedantic tornivo_*.dsc tornivo_*_*.deb
ls "$PWD"/*.deb "$PWD"/*.dsc

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make package: builds in Release and makes the Debian package with CPack, then checks it with
# lintian. The package lands in build/release/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
scripts/build.sh Release
cd build/release
rm -f tornivo_*.deb
cpack -G DEB
package=$(ls tornivo_*.deb)
lintian --fail-on error,warning "$package"
echo "$PWD/$package"

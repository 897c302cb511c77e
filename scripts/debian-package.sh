#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian source package and, from it, the binary package with dpkg-buildpackage, as
# a distribution does, in FOLDER (made; it must not exist yet or be empty). The tree is the
# last commit with any changes to tracked files; the repository itself is left as it is.
# Every date inside comes from the last commit (SOURCE_DATE_EPOCH), so that two builds of one
# commit give the same .deb wherever and whenever they run. The tests are `make test`'s: the
# build here leaves them out (nocheck).
# Usage: scripts/debian-package.sh FOLDER
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 FOLDER" >&2; exit 2; }
work=$(realpath -m "$1")
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
tree=$(git stash create)
tree=${tree:-HEAD}
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH

mkdir -p "$work"
# The upstream tarball holds everything but debian/, which the source package adds.
git archive --prefix="tornivo-$upstream/" -o "$work/tornivo_$upstream.orig.tar.gz" "$tree" \
    -- . ':(exclude)debian'
git archive --prefix="tornivo-$upstream/" "$tree" | tar -x -C "$work"
cd "$work"
dpkg-source --build "tornivo-$upstream"
cd "tornivo-$upstream"
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" DEB_BUILD_PROFILES=nocheck \
    dpkg-buildpackage --unsigned-source --unsigned-changes --build=binary

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds tornivo into build/<type> (Release unless told otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
type=${1:-Release}
shift || true
dir="build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds tornivo into build/<type> (Release unless told otherwise). Further
# arguments go to CMake's configure step, except `--target NAME`, which builds only that target.
set -euo pipefail
cd "$(dirname "$0")/.."
type=${1:-Release}
shift || true
configure=()
targets=()
while [[ $# -gt 0 ]]; do
    if [[ $1 == --target ]]; then
        targets+=(--target "$2")
        shift 2
    else
        configure+=("$1")
        shift
    fi
done
dir="build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${configure[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"

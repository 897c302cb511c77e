#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds tornivo into build/<type> with the CMake preset of that name (release
# unless told otherwise, or debug). Further arguments go to CMake's configure step, except
# `--target NAME`, which builds only that target.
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
# The configurations are CMakePresets.json's, which IDEs and `cmake --preset` use too.
preset=$(echo "$type" | tr '[:upper:]' '[:lower:]')
cmake --preset "$preset" "${configure[@]}" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)" "${targets[@]}"

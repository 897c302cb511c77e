#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make test-asan: builds into build/asan with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the unit tests, which never start the browser engine: ASan stops inside Qt WebEngine's
# Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh asan
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$(nproc)"
source scripts/env.sh
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build/asan
exec ctest --output-on-failure --timeout 600 -L unit

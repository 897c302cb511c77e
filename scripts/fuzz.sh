#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make fuzz: builds the libFuzzer targets with clang into build/fuzz and runs each for the given
# number of seconds (60 unless told), starting from the seed corpus under fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${1:-60}
scripts/setup.sh asan
cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz --parallel "$(nproc)"
mkdir -p build/fuzz/artifacts
for fuzzer in build/fuzz/fuzz_*; do
    name=$(basename "$fuzzer")
    name=${name#fuzz_}
    # New inputs go to a scratch corpus; the seeds under fuzz/ stay as they are.
    scratch=build/fuzz/corpus/$name
    mkdir -p "$scratch"
    echo "== $name: $duration seconds"
    "$fuzzer" -max_total_time="$duration" -print_final_stats=1 \
        -artifact_prefix=build/fuzz/artifacts/"$name"- "$scratch" "fuzz/corpus/$name"
done

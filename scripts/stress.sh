#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make stress: runs the chosen CTest tests RUNS times each, at CI's parallelism, beside BUSY
# processes that keep the cores busy, and prints each test's pass count and the first lines of
# every failure. TESTS is a CTest regular expression (all tests when empty); the tests labelled
# known-fault are left out, as `make test` leaves them out, unless EXCLUDE_LABEL is set empty.
#   make stress TESTS='desktops|tst_capture' RUNS=10 BUSY=2
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${TESTS:-}
runs=${RUNS:-5}
busy=${BUSY:-2}
parallel=${PARALLEL:-$((2 * $(nproc) + 1))}
exclude_label=${EXCLUDE_LABEL-known-fault}
scripts/setup.sh test
scripts/build.sh Release -DTORNIVO_WERROR=ON
source scripts/env.sh
cd build/release
logs=$(mktemp -d)
busy_pids=()
cleanup() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$logs"
}
trap cleanup EXIT
for _ in $(seq "$busy"); do
    # Bounded, so that a stress run that is killed leaves no loop behind for long.
    timeout 4h sh -c 'while :; do :; done' &
    busy_pids+=($!)
done
echo "stress: ${tests:-every test}, $runs runs, $busy busy processes, parallel $parallel"
for run in $(seq "$runs"); do
    ctest ${tests:+-R "$tests"} ${exclude_label:+-LE "$exclude_label"} \
        --output-on-failure --timeout 420 --parallel "$parallel" \
        >"$logs/run-$run.log" 2>&1 || true
    echo "run $run: $(grep -E '^[0-9]+% tests passed' "$logs/run-$run.log" || echo 'no summary')"
done
# One line per result: "name<TAB>Passed" or "name<TAB>Failed", then each failure's first lines.
cat "$logs"/run-*.log | awk -v failures="$logs/failures.txt" '
    match($0, /Test +#[0-9]+: [^ ]+/) {
        name = substr($0, RSTART, RLENGTH); sub(/Test +#[0-9]+: /, "", name)
        passed = ($0 ~ / Passed /)
        print name "\t" (passed ? "Passed" : "Failed")
        if (!passed) { capturing = 8; print "== " name ": " $0 >> failures }
        else capturing = 0
        next
    }
    /^ +Start +[0-9]+:/ { capturing = 0; next }
    # Only the line right after a failure says where it failed; a skip has one too.
    capturing > 0 && /Loc:/ && !located { next }
    capturing > 0 && /FAIL!|QFATAL|Loc:|Timeout|Exception|returned|Not Run/ {
        print "   " $0 >> failures; capturing--
        located = ($0 ~ /FAIL!|QFATAL/)
        next
    }
    { located = 0 }' >"$logs/results.txt"
echo
printf '%-50s %5s %7s\n' test runs passes
sort "$logs/results.txt" | awk -F '\t' '
    { runs[$1]++; if ($2 == "Passed") passes[$1]++ }
    END { for (t in runs) printf "%-50s %5d %7d\n", t, runs[t], passes[t] + 0 }' | sort
if [[ -s $logs/failures.txt ]]; then
    echo
    echo "Failures:"
    cat "$logs/failures.txt"
    # The runs' whole output stays, for the one who finds out why.
    kept=$(mktemp -d "${TMPDIR:-/tmp}/tornivo-stress-XXXXXX")
    cp "$logs"/run-*.log "$kept/"
    echo
    echo "Each run's whole output: $kept"
fi

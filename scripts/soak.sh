#!/usr/bin/env bash
# Runs the network and load tests several times in a row beside a busy process on every core,
# as a musician's busy computer has, and reports each run: what the test command's one run
# cannot show, an entry that fails one run in several. Not part of CI.
#
#   ./scripts/soak.sh [RUNS] [CTEST OPTION...]
#
# RUNS defaults to 3. The build folder ($CORVEX_BUILD, or build) must hold a build of the tests
# (./scripts/test.sh makes one). Each run starts one busy thread per core at the ordinary
# priority (the tool of the load tests), then the network entries as the test command runs them,
# then the load entries one at a time; further options go to both ctest runs (-R Drift keeps the
# drift entries, for example). Each run's report is kept in
# $CORVEX_BUILD/soak/run-N.log; the summary names every entry that failed.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# A failing entry is reported, not a reason to stop.
set +e

runs="${1:-3}"
shift || true
busyTool="$CORVEX_BUILD/tests/tools/load/with-busy-threads"
if [ ! -x "$busyTool" ]; then
    echo "No test build in $CORVEX_BUILD: run ./scripts/test.sh first" >&2
    exit 2
fi
cores="$(nproc)"
networkJobs="$(corvex_network_jobs)"
mkdir -p "$CORVEX_BUILD/soak"
cd "$CORVEX_BUILD"
failedRuns=0
for run in $(seq 1 "$runs"); do
    log="$CORVEX_BUILD/soak/run-$run.log"
    start=$(date +%s)
    # The busy process outlives neither the run nor this script.
    "$busyTool" --threads "$cores" sleep infinity 2>/dev/null &
    busy=$!
    status=0
    {
        ctest --output-on-failure --parallel "$networkJobs" --label-regex network "$@" || status=1
        ctest --output-on-failure --label-regex load "$@" || status=1
    } >"$log" 2>&1
    kill "$busy" 2>/dev/null || true
    wait "$busy" 2>/dev/null || true
    seconds=$(( $(date +%s) - start ))
    summary=$(grep -E '^[0-9]+% tests passed' "$log" | tr '\n' ';')
    failures=$(sed -n 's/^ *[0-9]* - \(.*\) (\(Failed\|Timeout\|Subprocess.*\|Exception.*\))$/\1 (\2)/p' "$log" |
        tr '\n' ',' | sed 's/,$//')
    if [ "$status" -eq 0 ]; then
        echo "run $run: passed in $seconds s ($summary)"
    else
        failedRuns=$((failedRuns + 1))
        echo "run $run: FAILED in $seconds s ($summary) $failures"
    fi
done
echo "$((runs - failedRuns)) of $runs runs passed under load on $cores cores"
[ "$failedRuns" -eq 0 ]

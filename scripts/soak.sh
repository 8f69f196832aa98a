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
#
#   ./scripts/soak.sh --route [MINUTES] [--drift-comp]
#
# runs one long route instead (30 minutes by default): the long-link entries' route between two
# namespaces through the delay line, 80 ms each way, the sender on BBR, plain floats, the default
# buffer, judged as those entries judge theirs (a drop-out only while the route settles, in its
# first 4 s; every reading the lag heard), and prints how far "B1 Latency" and "Buffer Level"
# moved from their first minute's and the drop-outs. As root; kept in $CORVEX_BUILD/soak/route.
# With --drift-comp the receiver's "Drift Comp" is on, as a musician's is: it resamples what
# arrives, so the audio is no longer the sent audio sample for sample and the entries' judgement
# of it does not hold; the route passes when "B1 Latency" stays within 20 ms of its first
# minute's and no drop-out counts after the route's first 4 s.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# A failing entry is reported, not a reason to stop.
set +e

if [ "${1:-}" = --route ]; then
    minutes="${2:-30}"
    isDriftComp=0
    if [ "${3:-}" = --drift-comp ]; then
        isDriftComp=1
        export CORVEX_DRIFT_COMP=on
    fi
    work="$CORVEX_BUILD/soak/route"
    mkdir -p "$work"
    here="$CORVEX_ROOT/tests/tools/netns"
    bash "$here/long-link-between-hosts-test.sh" "$CORVEX_BUILD/tools/mixer-peer/corvex-mixer-peer" \
        "$CORVEX_BUILD/tools/vst3-host/corvex-vst3-host" "$CORVEX_BUILD/VX Corvex VST3.vst3" \
        "$CORVEX_BUILD/tools/net-delay-line/corvex-net-delay-line" "$work" 17590 80 0 8192 0 bbr \
        $(( minutes * 60 )) 4 > "$work/report.log" 2>&1
    status=$?
    grep -v -E "^[0-9.]+ s: " "$work/report.log" | tail -n 12
    awk '/^[0-9.]+ s: B1 Latency / {
            t = $1 + 0; ms = $0; sub(/^[0-9.]+ s: B1 Latency /, "", ms); sub(/ ms.*/, "", ms); ms += 0
            lv = $0; sub(/.*Buffer Level /, "", lv); sub(/,.*/, "", lv); lv += 0
            dr = $0; sub(/.*Drift /, "", dr); sub(/,.*/, "", dr); dr += 0
            d = $0; sub(/.*Drop Outs /, "", d); sub(/,.*/, "", d); d += 0
            if (t <= 4) settledDrops = d
            if (t >= 10 && t < 60) { if (n++ == 0) { first = ms; firstLevel = lv } }
            if (t >= 60) { if (ms - first > up) up = ms - first; if (first - ms > down) down = first - ms
                if (lv - firstLevel > levelUp) levelUp = lv - firstLevel
                if (firstLevel - lv > levelDown) levelDown = firstLevel - lv
                if (dr > driftHigh) driftHigh = dr; if (dr < driftLow) driftLow = dr }
            last = t; drops = d }
        END { printf "%.0f s: B1 Latency %.1f ms at the first minute, %+.1f / -%.1f ms since; Buffer Level %+.0f / -%.0f points; Drift %+.0f to %+.0f ppm; %d drop-outs\n",
                last, first, up, down, levelUp, levelDown, driftLow, driftHigh, drops
            if (driftComp) exit (n > 0 && up <= 20 && down <= 20 && drops == settledDrops) ? 0 : 1 }' \
        driftComp="$isDriftComp" "$work/route/receiver.log"
    figures=$?
    [ "$isDriftComp" = 0 ] || status=$figures
    [ "$status" -eq 0 ] && echo "the long route passed" || echo "the long route FAILED: $work/report.log"
    exit "$status"
fi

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

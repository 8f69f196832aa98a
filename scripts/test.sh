#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs every test through CTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvex_install_packages
corvex_make_test_locale
corvex_configure "${CORVEX_BUILD_TYPE:-RelWithDebInfo}" -DCORVEX_BUILD_TESTS=ON \
    -DCORVEX_DEBUG_INFO=OFF "$@"
cd "$CORVEX_BUILD"
# The tests between network namespaces spend their time waiting on real time (audio played at
# its rate, a minute of drifting clocks, peers that time out): they run side by side, and beside
# the others, which run one per core; each peer's block loop runs at a real-time priority where
# the machine grants one, so the others' compiling and computing does not hold it up. Six at a
# time from four cores on (one per core from seven); three below that, where each test's peers
# playing in real time take a third of a core, and six tests' peers would leave too little for
# the ones starting up or reconnecting. The tests under load come last, each alone, since they
# load every core themselves. The network tests' report follows the others'.
jobs="$(nproc)"
networkJobs=$(( jobs >= 4 ? (jobs > 6 ? jobs : 6) : 3 ))
ctest --show-only >/dev/null
status=0
if [ "${CORVEX_NETWORK_TESTS_AFTER:-0}" = 1 ]; then
    # A sanitizer build (scripts/sanitize.sh) runs every program several times slower, so the
    # network tests beside the others would find their peers starved of the cores they play on:
    # they run after the others there, half as many at a time.
    ctest --output-on-failure --parallel "$jobs" --label-exclude 'network|load' || status=1
    ctest --output-on-failure --parallel "$(( networkJobs > 3 ? networkJobs / 2 : 2 ))" \
        --label-regex network || status=1
else
    networkReport="$(mktemp)"
    trap 'rm -f "$networkReport"' EXIT
    ctest --output-on-failure --parallel "$networkJobs" --label-regex network \
        >"$networkReport" 2>&1 &
    networkRun=$!
    ctest --output-on-failure --parallel "$jobs" --label-exclude 'network|load' || status=1
    wait "$networkRun" || status=1
    cat "$networkReport"
fi
ctest --output-on-failure --label-regex load || status=1
exit "$status"

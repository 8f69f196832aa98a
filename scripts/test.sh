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
# its rate, a minute of drifting clocks, peers that time out): they run side by side after the
# others, which run one per core. Six at a time from four cores on (one per core from seven);
# three below that, where each test's peers playing in real time take a third of a core, and six
# tests' peers would leave too little for the ones starting up or reconnecting.
jobs="$(nproc)"
networkJobs=$(( jobs >= 4 ? (jobs > 6 ? jobs : 6) : 3 ))
status=0
ctest --output-on-failure --parallel "$jobs" --label-exclude network || status=1
ctest --output-on-failure --parallel "$networkJobs" --label-regex network || status=1
exit "$status"

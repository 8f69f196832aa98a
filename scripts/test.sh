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
# its rate, a minute of drifting clocks, peers that time out), each with two peers, and some with
# the delay line, playing in real time at a real-time priority. They run after the others, so
# that no other test program of ours competes with their peers, and only a few at a time
# (corvex_network_jobs), so that on a machine busy with other work their real-time loops still
# find a core each. The tests under load come last, each alone, since they load every core
# themselves.
jobs="$(nproc)"
ctest --show-only >/dev/null
status=0
ctest --output-on-failure --parallel "$jobs" --label-exclude 'network|load' || status=1
ctest --output-on-failure --parallel "$(corvex_network_jobs)" --label-regex network || status=1
ctest --output-on-failure --label-regex load || status=1
exit "$status"

#!/usr/bin/env bash
# The whole test command under a sanitizer, in a build folder of its own:
#
#   ./scripts/sanitize.sh thread  [CMake options...]   # build-sanitize-thread: thread
#   ./scripts/sanitize.sh address [CMake options...]   # build-sanitize-address: address,undefined
#
# Installs what is missing, configures and builds everything with the tests (debug information
# on, so that each report names its lines), then runs scripts/test.sh's command there. The
# sanitizers' options point at the suppression files of tools/sanitizers/, each entry of which
# says why it is there; a report fails the test that caused it. $CORVEX_BUILD chooses another
# folder. The tests between network namespaces wait three times as long for their peers in a
# sanitizer build (tests/tools/netns/CMakeLists.txt), and judge the same.
set -euo pipefail

kind="${1:-}"
case "$kind" in
    thread) sanitizers=thread ;;
    address) sanitizers=address,undefined ;;
    *)
        echo "usage: $0 thread|address [CMake options...]" >&2
        exit 2
        ;;
esac
shift

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
suppressions="$root/tools/sanitizers"
export CORVEX_BUILD="${CORVEX_BUILD:-$root/build-sanitize-$kind}"

# exitcode: a thread report fails the program even when its own checks pass; second stack: a
# lock-order report shows where each of the two locks was taken.
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp exitcode=66 second_deadlock_stack=1 history_size=4${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+ $ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp print_suppressions=0${LSAN_OPTIONS:+ $LSAN_OPTIONS}"
export UBSAN_OPTIONS="suppressions=$suppressions/ubsan.supp print_stacktrace=1 halt_on_error=1${UBSAN_OPTIONS:+ $UBSAN_OPTIONS}"

exec "$root/scripts/test.sh" -DCORVEX_SANITIZE="$sanitizers" -DCORVEX_DEBUG_INFO=ON "$@"

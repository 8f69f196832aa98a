#!/usr/bin/env bash
# The pretend gateway run by a two-host test: started in a test host, its log read line by line as
# it comes, and stopped. Sourced after two-hosts.sh by the tests that use the gateway.
#
#   corvex_gateway_start NAMESPACE ADDRESS MODE [OPTION...]
#                           starts fake-upnp-gateway.py on ADDRESS inside NAMESPACE in MODE
#                           (normal, garbage, slow, silent) and waits for its READY line;
#                           CORVEX_GATEWAY_URL is then its description's address
#   corvex_gateway_expect PATTERN [SECONDS]
#                           reads the log until a line matches PATTERN (extended regex), left in
#                           CORVEX_GATEWAY_LINE; fails the test after SECONDS (10) without one
#   corvex_gateway_stop     stops it and reads the rest of its log
#   corvex_gateway_hosts_up makes the two test hosts (corvex_two_hosts_up) and, on exit, stops
#                           the gateway and removes them, after running the test's own
#                           corvex_gateway_test_cleanup when it defines one
# Every line read is echoed with a "gateway:" prefix, so that the test's output shows the log, and
# kept in CORVEX_GATEWAY_LOG, one line each.

corvex_gateway_here="$(dirname "${BASH_SOURCE[0]}")"
corvex_gateway_pid=
corvex_gateway_fd=
CORVEX_GATEWAY_LOG=

corvex_gateway_fail()
{
    echo "FAILED: $1" >&2
    exit 1
}

corvex_gateway_start()
{
    # Names of their own: a caller's read-only variables cannot be shadowed.
    local gateway_namespace="$1" gateway_address="$2" gateway_mode="$3"
    shift 3
    exec {corvex_gateway_fd}< <(exec ip netns exec "$gateway_namespace" python3 -u \
        "$corvex_gateway_here/fake-upnp-gateway.py" --address "$gateway_address" \
        --mode "$gateway_mode" "$@")
    corvex_gateway_pid=$!
    # The interpreter's start alone takes seconds on a loaded machine.
    local ready="^READY http://$gateway_address:[0-9]+/rootDesc.xml mode $gateway_mode\$"
    corvex_gateway_expect "$ready" 30
    CORVEX_GATEWAY_URL="${CORVEX_GATEWAY_LINE#READY }"
    CORVEX_GATEWAY_URL="${CORVEX_GATEWAY_URL% mode *}"
}

corvex_gateway_expect()
{
    local limit=${2:-10}
    local deadline=$(( SECONDS + limit ))
    while [ "$SECONDS" -le "$deadline" ]; do
        IFS= read -r -t "$limit" -u "$corvex_gateway_fd" CORVEX_GATEWAY_LINE ||
            corvex_gateway_fail "gateway log has no line '$1'"
        corvex_gateway_keep "$CORVEX_GATEWAY_LINE"
        [[ "$CORVEX_GATEWAY_LINE" =~ $1 ]] && return 0
    done
    corvex_gateway_fail "gateway log has no line '$1' within $limit s"
}

corvex_gateway_keep()
{
    echo "  gateway: $1"
    CORVEX_GATEWAY_LOG+="$1"$'\n'
}

corvex_gateway_stop()
{
    [ -n "$corvex_gateway_pid" ] || return 0
    kill "$corvex_gateway_pid" 2> /dev/null || true
    wait "$corvex_gateway_pid" 2> /dev/null || true
    local gateway_line
    while IFS= read -r -t 5 -u "$corvex_gateway_fd" gateway_line; do
        corvex_gateway_keep "$gateway_line"
    done
    exec {corvex_gateway_fd}<&-
    corvex_gateway_pid=
}

corvex_gateway_cleanup()
{
    if declare -F corvex_gateway_test_cleanup > /dev/null; then
        corvex_gateway_test_cleanup
    fi
    corvex_gateway_stop
    corvex_two_hosts_down
}

corvex_gateway_hosts_up()
{
    trap corvex_gateway_cleanup EXIT
    corvex_two_hosts_up
}

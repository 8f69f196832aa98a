#!/usr/bin/env bash
# Two hosts on one machine for the network tests: two network namespaces joined by a veth pair,
# each with its own address from a private /30 chosen from the caller's process id, so that
# runs side by side do not collide. Sourced by the tests; everything made here is removed by
# corvex_two_hosts_down (the tests trap it on exit).
#
#   corvex_two_hosts_up     makes them; exits with status 77 (a skip) and the reason when the
#                           machine refuses namespaces (no root, no iproute2, no veth)
#   corvex_in_a CMD...      runs CMD in host A; corvex_in_b CMD... in host B
#   CORVEX_ADDRESS_A, CORVEX_ADDRESS_B   the two addresses
#   CORVEX_LINK_A, CORVEX_LINK_B         each host's end of the veth pair; multicast
#                                        (224.0.0.0/4) is routed out of it, so that searches
#                                        such as SSDP's reach the other host
#   corvex_two_hosts_down   removes both namespaces (the veth pair goes with them)

# The status CTest reads as "skipped" (SKIP_RETURN_CODE).
CORVEX_SKIP_STATUS=77

corvex_two_hosts_skip()
{
    echo "SKIPPED: $1" >&2
    exit "$CORVEX_SKIP_STATUS"
}

# Removes the hosts of earlier runs that ended without their clean-up (a test killed at its
# time limit), with whatever still runs in them: their names carry a process id that is gone.
# Left in place, one would refuse a new run whose process id matches it.
corvex_two_hosts_sweep()
{
    local ns owner
    for ns in $(ip netns list 2> /dev/null | awk '$1 ~ /^corvex-[ab]-[0-9]+$/ { print $1 }'); do
        owner=${ns##*-}
        [ -d "/proc/$owner" ] && continue
        # Another run may be sweeping the same host at the same moment: nothing here may fail
        # the caller (the tests run with errexit).
        { ip netns pids "$ns" 2> /dev/null | xargs -r kill -KILL 2> /dev/null; } || true
        ip netns del "$ns" 2> /dev/null || true
    done
    return 0
}

corvex_two_hosts_up()
{
    command -v ip > /dev/null || corvex_two_hosts_skip "no 'ip' command (iproute2)"
    [ "$(id -u)" -eq 0 ] || corvex_two_hosts_skip "network namespaces need root"
    corvex_two_hosts_sweep
    local id=$(( $$ % 16000 ))
    CORVEX_NS_A="corvex-a-$$"
    CORVEX_NS_B="corvex-b-$$"
    # 10.200.0.0/16 cut into /30s: the two usable addresses of block id.
    local base=$(( id * 4 ))
    CORVEX_ADDRESS_A="10.200.$(( base / 256 )).$(( base % 256 + 1 ))"
    CORVEX_ADDRESS_B="10.200.$(( base / 256 )).$(( base % 256 + 2 ))"
    ip netns add "$CORVEX_NS_A" 2> /dev/null ||
        corvex_two_hosts_skip "creating a network namespace was refused"
    if ! ip netns exec "$CORVEX_NS_A" true 2> /dev/null; then
        corvex_two_hosts_down
        corvex_two_hosts_skip "running a command in a network namespace was refused"
    fi
    if ! ip netns add "$CORVEX_NS_B" ||
        ! ip link add "veth-a-$id" netns "$CORVEX_NS_A" type veth peer name "veth-b-$id" \
            netns "$CORVEX_NS_B"; then
        corvex_two_hosts_down
        corvex_two_hosts_skip "joining two network namespaces with a veth pair was refused"
    fi
    ip -n "$CORVEX_NS_A" addr add "$CORVEX_ADDRESS_A/30" dev "veth-a-$id"
    ip -n "$CORVEX_NS_B" addr add "$CORVEX_ADDRESS_B/30" dev "veth-b-$id"
    local ns
    for ns in "$CORVEX_NS_A" "$CORVEX_NS_B"; do
        ip -n "$ns" link set lo up
    done
    CORVEX_LINK_A="veth-a-$id"
    CORVEX_LINK_B="veth-b-$id"
    ip -n "$CORVEX_NS_A" link set "$CORVEX_LINK_A" up
    ip -n "$CORVEX_NS_B" link set "$CORVEX_LINK_B" up
    ip -n "$CORVEX_NS_A" route add 224.0.0.0/4 dev "$CORVEX_LINK_A"
    ip -n "$CORVEX_NS_B" route add 224.0.0.0/4 dev "$CORVEX_LINK_B"
}

corvex_in_a()
{
    ip netns exec "$CORVEX_NS_A" "$@"
}

corvex_in_b()
{
    ip netns exec "$CORVEX_NS_B" "$@"
}

corvex_two_hosts_down()
{
    [ -n "${CORVEX_NS_A:-}" ] && ip netns del "$CORVEX_NS_A" 2> /dev/null
    [ -n "${CORVEX_NS_B:-}" ] && ip netns del "$CORVEX_NS_B" 2> /dev/null
    return 0
}

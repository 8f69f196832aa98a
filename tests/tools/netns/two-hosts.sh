#!/usr/bin/env bash
# Two hosts on one machine for the network tests: two network namespaces joined by a veth pair,
# or only through the delay line (a link of our own, tools/net-delay-line), each with its own
# address from a private /30 chosen from the caller's process id, so that runs side by side do
# not collide. Sourced by the tests; everything made here is removed by corvex_two_hosts_down
# (the tests trap it on exit), every process still running in the hosts with it.
#
#   corvex_two_hosts_up     makes them; exits with status 77 (a skip) and the reason when the
#                           machine refuses namespaces (no root, no iproute2, no veth)
#   corvex_two_hosts_up_through LOG COMMAND...
#                           makes them joined only through the delay line that COMMAND runs
#                           (see the function); a skip too where the machine refuses a TUN device
#   corvex_in_a CMD...      runs CMD in host A; corvex_in_b CMD... in host B
#   CORVEX_ADDRESS_A, CORVEX_ADDRESS_B   the two addresses
#   CORVEX_LINK_A, CORVEX_LINK_B         each host's end of the veth pair or the delay line;
#                                        multicast (224.0.0.0/4) is routed out of it, so that
#                                        searches such as SSDP's reach the other host
#   corvex_two_hosts_down   ends every process still running in either host, then removes both
#                           namespaces (the veth pair or the delay line's devices go with them)
#   corvex_two_hosts_leftovers
#                           after corvex_two_hosts_down: a line for each process still in either
#                           host's network namespace (none, where the run ended all it started)
#   corvex_two_hosts_down_checked
#                           corvex_two_hosts_down, then false with a FAILED line naming each
#                           process still in the removed hosts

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

# Makes the two namespaces with their loopback up and chooses their addresses; joins nothing.
corvex_two_hosts_make()
{
    command -v ip > /dev/null || corvex_two_hosts_skip "no 'ip' command (iproute2)"
    [ "$(id -u)" -eq 0 ] || corvex_two_hosts_skip "network namespaces need root"
    corvex_two_hosts_sweep
    CORVEX_HOSTS_ID=$(( $$ % 16000 ))
    CORVEX_NS_A="corvex-a-$$"
    CORVEX_NS_B="corvex-b-$$"
    # 10.200.0.0/16 cut into /30s: the two usable addresses of block id.
    local base=$(( CORVEX_HOSTS_ID * 4 ))
    CORVEX_ADDRESS_A="10.200.$(( base / 256 )).$(( base % 256 + 1 ))"
    CORVEX_ADDRESS_B="10.200.$(( base / 256 )).$(( base % 256 + 2 ))"
    ip netns add "$CORVEX_NS_A" 2> /dev/null ||
        corvex_two_hosts_skip "creating a network namespace was refused"
    if ! ip netns exec "$CORVEX_NS_A" true 2> /dev/null; then
        corvex_two_hosts_down
        corvex_two_hosts_skip "running a command in a network namespace was refused"
    fi
    if ! ip netns add "$CORVEX_NS_B"; then
        corvex_two_hosts_down
        corvex_two_hosts_skip "creating a second network namespace was refused"
    fi
    local ns
    for ns in "$CORVEX_NS_A" "$CORVEX_NS_B"; do
        ip -n "$ns" link set lo up
    done
}

# Addresses each host's end of the link, brings it up and routes multicast out of it.
corvex_two_hosts_link_up()
{
    local host ns link address other
    for host in A B; do
        ns="CORVEX_NS_$host" link="CORVEX_LINK_$host" address="CORVEX_ADDRESS_$host"
        [ "$host" = A ] && other="$CORVEX_ADDRESS_B" || other="$CORVEX_ADDRESS_A"
        if [ "$1" = point-to-point ]; then
            ip -n "${!ns}" addr add "${!address}" peer "$other" dev "${!link}"
        else
            ip -n "${!ns}" addr add "${!address}/30" dev "${!link}"
        fi
        ip -n "${!ns}" link set "${!link}" up
        ip -n "${!ns}" route add 224.0.0.0/4 dev "${!link}"
    done
}

corvex_two_hosts_up()
{
    corvex_two_hosts_make
    CORVEX_LINK_A="veth-a-$CORVEX_HOSTS_ID"
    CORVEX_LINK_B="veth-b-$CORVEX_HOSTS_ID"
    if ! ip link add "$CORVEX_LINK_A" netns "$CORVEX_NS_A" type veth peer name "$CORVEX_LINK_B" \
        netns "$CORVEX_NS_B"; then
        corvex_two_hosts_down
        corvex_two_hosts_skip "joining two network namespaces with a veth pair was refused"
    fi
    corvex_two_hosts_link_up subnet
}

# corvex_two_hosts_up_through LOG COMMAND...: the two hosts joined only through the delay line:
# COMMAND (the program, or a wrapper that replaces itself with it, such as
# with-realtime-priority.sh) gets the options that place its TUN devices, one in each host, and
# runs in the background with its output in LOG, its process id in CORVEX_LINE_PID; each host's
# device gets its address with the other's as its peer. The line ends at its own --seconds, at
# SIGTERM (printing its counts) or with the hosts.
corvex_two_hosts_up_through()
{
    local log=$1
    shift
    corvex_two_hosts_make
    if [ ! -c /dev/net/tun ]; then
        corvex_two_hosts_down
        corvex_two_hosts_skip "no TUN device (/dev/net/tun)"
    fi
    CORVEX_LINK_A="tun-a-$CORVEX_HOSTS_ID"
    CORVEX_LINK_B="tun-b-$CORVEX_HOSTS_ID"
    # Emptied here, not only by the background job's redirection: the job may not have opened the
    # file yet when the wait below first reads it, and an earlier run's "ready:" would pass it
    # before this line has made its devices.
    : > "$log"
    "$@" --netns-a "$CORVEX_NS_A" --tun-a "$CORVEX_LINK_A" --netns-b "$CORVEX_NS_B" \
        --tun-b "$CORVEX_LINK_B" > "$log" 2>&1 &
    CORVEX_LINE_PID=$!
    # Bounded: the line makes its devices at once (30 s in tenths, times the time factor).
    local tries=0 status=0
    until grep -q "^ready:" "$log"; do
        if ! kill -0 "$CORVEX_LINE_PID" 2> /dev/null; then
            wait "$CORVEX_LINE_PID" || status=$?
            cat "$log" >&2
            corvex_two_hosts_down
            # The delay line's status when the machine refuses a TUN device or the namespace.
            [ "$status" -ne 3 ] || corvex_two_hosts_skip "the delay line's TUN devices were refused"
            echo "FAILED: the delay line ended with status $status before it was ready" >&2
            exit 1
        fi
        tries=$(( tries + 1 ))
        if [ "$tries" -gt $(( 300 * ${CORVEX_TIME_FACTOR:-1} )) ]; then
            corvex_two_hosts_down
            echo "FAILED: the delay line was not ready within 30 s" >&2
            exit 1
        fi
        sleep 0.1
    done
    corvex_two_hosts_link_up point-to-point
}

corvex_in_a()
{
    ip netns exec "$CORVEX_NS_A" "$@"
}

corvex_in_b()
{
    ip netns exec "$CORVEX_NS_B" "$@"
}

# corvex_two_hosts_end_processes NS: kills every process in the namespace, until none is left
# (one may start another while it is killed); bounded. Killed here, at once: a process outside
# the host that started one inside (the "ip netns exec", a "timeout") cannot be relied on to
# pass its own end on.
corvex_two_hosts_end_processes()
{
    local tries pids
    for tries in $(seq 50); do
        pids=$(ip netns pids "$1" 2> /dev/null) || return 0
        [ -n "$pids" ] || return 0
        # shellcheck disable=SC2086 # one word per process id
        kill -KILL $pids 2> /dev/null || true
        sleep 0.1
    done
    return 0
}

corvex_two_hosts_down()
{
    local ns
    CORVEX_NS_IDS=""
    for ns in "${CORVEX_NS_A:-}" "${CORVEX_NS_B:-}"; do
        [ -n "$ns" ] && [ -e "/var/run/netns/$ns" ] || continue
        # The namespace's own identity, by which corvex_two_hosts_leftovers finds a process that
        # still holds it after its name is gone.
        CORVEX_NS_IDS+=" net:[$(stat -L -c %i "/var/run/netns/$ns")]"
        corvex_two_hosts_end_processes "$ns"
        ip netns del "$ns" 2> /dev/null
    done
    return 0
}

corvex_two_hosts_leftovers()
{
    local entry id
    for entry in /proc/[0-9]*/ns/net; do
        id=$(readlink "$entry" 2> /dev/null) || continue
        case " $CORVEX_NS_IDS " in
            *" $id "*)
                entry=${entry#/proc/}
                echo "process ${entry%%/*}: $(tr '\0' ' ' < "/proc/${entry%%/*}/cmdline" 2> /dev/null)"
                ;;
        esac
    done
    return 0
}

corvex_two_hosts_down_checked()
{
    corvex_two_hosts_down
    local left
    left=$(corvex_two_hosts_leftovers)
    [ -z "$left" ] && return 0
    echo "FAILED: processes of the run still run in its removed hosts: $left"
    return 1
}

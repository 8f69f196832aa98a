#!/usr/bin/env bash
# The latency a receiving mixer peer reports between the two test hosts, against the lag its
# audio really has: the receiver listens in host B, the sender in host A sends to B's address,
# directly or through the fault relay in host B holding every byte DELAY_MS in each direction.
# The reported latency ("B1 Latency") and the measured one agree within a block, and "Network
# Latency" (half the round trip measured when the sender connected) is the link's: known and
# small on the veth pair, DELAY_MS more through the relay.
#
#   latency-between-hosts-test.sh PEER HOST BUNDLE RELAY WORK PORT DELAY_MS
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"

peer=$1 host=$2 bundle=$3 relay=$4 work=$5 port=$6 delayMs=$7
relayPid=""

cleanup()
{
    # "ip netns exec" runs the relay as its child.
    if [ -n "$relayPid" ]; then
        kill -KILL $(pgrep -P "$relayPid") "$relayPid" 2> /dev/null || true
    fi
    wait 2> /dev/null || true
    corvex_two_hosts_down
}
trap cleanup EXIT
corvex_two_hosts_up
mkdir -p "$work"

# Both peers' block loops at a real-time priority where the machine grants one, as a sound card's
# callback thread runs: a peer kept waiting by a busy machine plays late and moves the lag the
# test measures (the loops alone: a peer setting up at that priority would hold up the loops of
# the tests beside it). The relay too, which stands for a link: each of its wake-ups would
# otherwise add the machine's scheduling delay to the round trip the sender measures.
priority="sh $here/../with-realtime-priority.sh"
export CORVEX_PEER_PRIORITY=10
export CORVEX_SEND_TO="$CORVEX_ADDRESS_B"
export CORVEX_IN_SENDER="ip netns exec $CORVEX_NS_A"
export CORVEX_IN_RECEIVER="ip netns exec $CORVEX_NS_B"
export CORVEX_LINK_DELAY_MS="$delayMs"
if [ "$delayMs" -gt 0 ]; then
    # The relay outlasts the route (check-peer-latency.sh bounds it at 60 s).
    relayPort=$(( port + 1 ))
    ip netns exec "$CORVEX_NS_B" $priority "$relay" --listen "$CORVEX_ADDRESS_B:$relayPort" \
        --to "$CORVEX_ADDRESS_B:$port" --seconds 90 --step "0 delay $delayMs" \
        > "$work/relay.log" 2>&1 &
    relayPid=$!
    until corvex_in_b ss -Hltn "sport = :$relayPort" | grep -q .; do
        kill -0 "$relayPid" 2> /dev/null || { cat "$work/relay.log"; echo "FAILED: no relay"; exit 1; }
        sleep 0.05
    done
    export CORVEX_SEND_PORT="$relayPort"
fi
sh "$here/../vst3-host/check-peer-latency.sh" "$peer" "$host" "$bundle" "$work/route" "$port"

#!/usr/bin/env bash
# A route of the product between two test hosts, scope "Network": a receive process in host B
# and a send process in host A, addressed to B's address, and the received file holds the sent
# audio sample for sample after the route's lag. Both block loops run at a real-time priority
# where granted.
#
#   route-between-hosts-test.sh HOST BUNDLE WORK PORT SECONDS MIN_SECONDS [SENDER OPTION...]
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"

trap corvex_two_hosts_down EXIT
corvex_two_hosts_up

# Both block loops at a real-time priority where the machine grants one, as a sound card's
# callback thread runs: on a busy machine a paced loop at the ordinary level is held up for longer
# than the receive buffer holds, and the buffer's restart shifts the lag within the file. The
# loops alone: a process setting up at that priority would hold up the loops of the tests beside
# it just the same.
export CORVEX_PEER_PRIORITY=10
export CORVEX_SEND_TO="$CORVEX_ADDRESS_B"
export CORVEX_IN_SENDER="ip netns exec $CORVEX_NS_A"
export CORVEX_IN_RECEIVER="ip netns exec $CORVEX_NS_B"
sh "$here/../vst3-host/check-network-pair.sh" "$@"

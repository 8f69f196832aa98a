#!/bin/sh
# Runs a route between the mixer peer and the offline host (check-network-pair.sh, its
# environment set from the arguments) and checks what each end shows of the other: the end run
# by the mixer peer, which shows the bus's strings, names the other end by its nickname, on
# "Sending To" when it sends and on "Receiving From" when it receives.
#
#   check-peer-route.sh PEER_END PEER HOST BUNDLE WORK PORT SECONDS MIN_SECONDS [PEER OPTION...]
#
# PEER_END is sender or receiver: the end the mixer peer runs; the other end is the offline host
# with the bundle. The peer's options follow (--rt-watch among them runs it under the watch).
set -u
peerEnd=$1 peer=$2 host=$3 bundle=$4 work=$5 port=$6 seconds=$7 minSeconds=$8
shift 8
here=$(dirname "$0")
if [ "$peerEnd" = sender ]; then
    CORVEX_SENDER_PEER=$peer CORVEX_RECEIVER_OPTIONS="--nickname host-end" \
        sh "$here/check-network-pair.sh" "$host" "$bundle" "$work" "$port" "$seconds" \
        "$minSeconds" --nickname peer-end "$@" || exit 1
    expected='Sending To "host-end"'
    log=$work/sender.log
else
    CORVEX_RECEIVER_PEER=$peer CORVEX_RECEIVER_OPTIONS="--nickname peer-end $*" \
        sh "$here/check-network-pair.sh" "$host" "$bundle" "$work" "$port" "$seconds" \
        "$minSeconds" --nickname host-end || exit 1
    expected='Receiving From "host-end"'
    log=$work/receiver.log
fi
# The lines while the audio flows (at least two of a run of over two seconds) show the other end.
shown=$(grep -c "^[0-9.]* s: .*$expected" "$log")
[ "$shown" -ge 2 ] || { echo "$shown of the peer's status lines show $expected"; exit 1; }
grep -q "^clock start [0-9]*\.[0-9]\{6\}$" "$log" || { echo "the peer printed no clock start"; exit 1; }

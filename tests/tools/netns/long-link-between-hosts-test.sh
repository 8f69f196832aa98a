#!/usr/bin/env bash
# A route that holds on a long link: the two test hosts joined only through the delay line,
# DELAY_MS each way (with a uniform jitter of up to JITTER_MS on each packet, in order), and the
# receiving mixer peer in host B hearing the sender in host A. The sender keeps the one
# connection it opened for the whole run, however long a block waits for the link's window (the
# line counts the connections opened through it); the receiver's "B1 Latency" agrees with the lag
# its audio has within a block, and "Network Latency" is the link's (check-peer-latency.sh); the
# received audio is the sent audio without a gap or a skip from the route's start to its end
# (compare --stretches); and nothing the run started is left running when it ends.
#
# RCV_BUFFER is the receiver's "Rcv Buffer" in frames and COMPRESSION the sender's: on a long
# link TCP's slow start delivers less than the stream's rate for its first round trips, and
# sends what it held back in bursts; the buffer must hold that shortfall, or the route's start
# drops out (see the entries in CMakeLists.txt).
#
# CONGESTION, when given, is the congestion control both hosts' TCP runs ("bbr", "cubic"; a
# skip where the kernel has no such control), SECONDS the length of the route (10 s by default),
# and SETTLE_SECONDS how long the route may take to settle: a gap in the received audio is
# allowed only within that many seconds of its start (none by default), and from then on every
# "B1 Latency" the receiver shows must agree within a block with the lag heard in the stretch
# playing when it was shown (readings-by-stretch.awk; up to the second at which the read-out
# stops).
#
#   long-link-between-hosts-test.sh PEER HOST BUNDLE LINE WORK PORT DELAY_MS JITTER_MS \
#       RCV_BUFFER COMPRESSION [CONGESTION [SECONDS [SETTLE_SECONDS]]]
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"

peer=$1 host=$2 bundle=$3 line=$4 work=$5 port=$6 delayMs=$7 jitterMs=$8 bufferFrames=$9
compression=${10} congestion=${11:-} routeSeconds=${12:-10} settleSeconds=${13:-0}
timeFactor=${CORVEX_TIME_FACTOR:-1}
failures=0

fail()
{
    echo "FAILED: $*"
    failures=$(( failures + 1 ))
}

command -v sox > /dev/null || corvex_two_hosts_skip "no 'sox' command"
trap corvex_two_hosts_down EXIT
mkdir -p "$work"
rm -rf "$work/route" "$work/route.log" "$work/line.log" "$work/stretches.txt"

# The line stands for a link: at a real-time priority where the machine grants one, as the
# peers' block loops run, so that a busy machine's scheduling adds little to the delay it makes.
# It outlasts the route (check-network-pair.sh bounds each peer at 60 s, or a minute more than a
# longer route).
lineSeconds=$(( routeSeconds + 60 > 120 ? routeSeconds + 60 : 120 ))
corvex_two_hosts_up_through "$work/line.log" sh "$here/../with-realtime-priority.sh" "$line" \
    --seconds $(( lineSeconds * timeFactor )) --delay "$delayMs" --jitter "$jitterMs"

# The congestion control is the route's, in each host towards the other (a namespace may not
# change the kernel's default).
if [ -n "$congestion" ]; then
    corvex_in_a ip route replace "$CORVEX_ADDRESS_B/32" dev "$CORVEX_LINK_A" src "$CORVEX_ADDRESS_A" \
            congctl "$congestion" 2> /dev/null &&
        corvex_in_b ip route replace "$CORVEX_ADDRESS_A/32" dev "$CORVEX_LINK_B" \
            src "$CORVEX_ADDRESS_B" congctl "$congestion" 2> /dev/null ||
        { trap - EXIT; corvex_two_hosts_down; corvex_two_hosts_skip "no '$congestion' congestion control in this kernel"; }
    corvex_in_a ip route show "$CORVEX_ADDRESS_B/32"
fi

export CORVEX_PEER_PRIORITY=10
export CORVEX_SEND_TO="$CORVEX_ADDRESS_B"
export CORVEX_IN_SENDER="ip netns exec $CORVEX_NS_A"
export CORVEX_IN_RECEIVER="ip netns exec $CORVEX_NS_B"
export CORVEX_LINK_DELAY_MS="$delayMs" CORVEX_LINK_JITTER_MS="$jitterMs"
export CORVEX_RECEIVE_BUFFER_FRAMES="$bufferFrames" CORVEX_SENDER_OPTIONS="--compression $compression"
# Long enough to run on for seconds after the slow start of a 300 ms round trip.
export CORVEX_ROUTE_SECONDS="$routeSeconds" CORVEX_SETTLE_SECONDS="$settleSeconds"
sh "$here/../vst3-host/check-peer-latency.sh" "$peer" "$host" "$bundle" "$work/route" "$port" ||
    fail "the latency the receiver reports is not the lag heard, or the route did not run"

# One stretch of the sent audio at one lag: a new connection would start the stream again after
# a gap, or at another lag.
if [ -f "$work/route/received.wav" ]; then
    "$host" compare "$work/route/sent.wav" "$work/route/received.wav" --stretches \
        > "$work/stretches.txt" 2>&1 || true
    cat "$work/stretches.txt"
    if [ "$settleSeconds" = 0 ]; then
        grep -q "^stretches: 1 segments, " "$work/stretches.txt" &&
            grep -q " 0 unmatched frames, 0 replayed frames" "$work/stretches.txt" ||
            fail "the received audio is not one stretch of the sent audio"
        ! grep -q "^gap .* inside$" "$work/stretches.txt" ||
            fail "the received audio has a gap after the route's start"
    else
        # Settled: the last stretch began within SETTLE_SECONDS of the first and runs on to the
        # sender's end, nothing replayed; every "B1 Latency" from then on shows the lag of the
        # stretch playing when it was printed (corrected by the peers' clock starts).
        senderStart=$(sed -n 's/^clock start //p' "$work/route/sender.log")
        receiverStart=$(sed -n 's/^clock start //p' "$work/route/receiver.log")
        awk -v settle="$settleSeconds" -v rate=48000 -v seconds="$routeSeconds" '
            /^segment / { n++; start[n] = $2; length_[n] = $3; lag[n] = $2 - $4 }
            / replayed frames/ { replayed = $0; sub(/.* unmatched frames, /, "", replayed); replayed += 0 }
            END {
                if (n == 0) { print "no stretch of the sent audio was received"; exit 1 }
                settled = (start[n] - start[1]) / rate
                printf "%d stretches; the last began %.2f s after the first, lasted %.2f s, lag %d frames\n",
                    n, settled, length_[n] / rate, lag[n]
                if (settled > settle) { printf "a gap after the first %d s\n", settle; exit 1 }
                if (length_[n] < (seconds - settle - 1) * rate) { print "the route did not play on to its end"; exit 1 }
                if (replayed > 0) { print "audio played twice"; exit 1 }
            }' "$work/stretches.txt" || fail "the route has a gap after it settled"
        # Every line the receiver printed from a second after the settling time on to half a
        # second before the audio's end, against the lag heard in the stretch then playing.
        firstStart=$(awk '/^segment / { print $2 / 48000; exit }' "$work/stretches.txt")
        awk -f "$here/readings-by-stretch.awk" -v s="$senderStart" -v r="$receiverStart" \
            -v from="$(awk -v f="${firstStart:-0}" -v settle="$settleSeconds" 'BEGIN { print f + settle + 1 }')" \
            -v until="$(awk -v s="$senderStart" -v r="$receiverStart" -v seconds="$routeSeconds" 'BEGIN { print s - r + seconds - 0.5 }')" \
            -v slack=5 "$work/stretches.txt" "$work/route/receiver.log" ||
            fail "the latency shown is not the lag heard throughout"
    fi
fi

kill -TERM "$CORVEX_LINE_PID"
wait "$CORVEX_LINE_PID" || fail "the delay line ended with status $?"
cat "$work/line.log"
toReceiver=$(sed -n 's/^a->b: \([0-9]*\) connections opened.*/\1/p' "$work/line.log")
toSender=$(sed -n 's/^b->a: \([0-9]*\) connections opened.*/\1/p' "$work/line.log")
[ "$toReceiver" = 1 ] && [ "$toSender" = 0 ] ||
    fail "the sender opened ${toReceiver:-no count of} connections to the receiver, and the receiver ${toSender:-no count of} to the sender: one expected, and none back"

trap - EXIT
corvex_two_hosts_down_checked || failures=$(( failures + 1 ))

[ "$failures" -eq 0 ] || exit 1
echo "one connection through ${delayMs} ms each way (jitter ${jitterMs} ms): the latency heard reported, the audio without a gap"

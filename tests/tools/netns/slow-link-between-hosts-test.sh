#!/usr/bin/env bash
# A link slower than the stream: the two test hosts joined only through the delay line, 20 ms
# each way, which takes RATE bytes a second (a router's queue of 100 ms before it) from second
# SLOW_FROM to second SLOW_UNTIL of its run and all it is given outside them. The sending mixer
# peer in host A streams plain floats (about 390 kB a second) to the receiving one in host B for
# SECONDS. While the link is slow the sender leaves whole blocks out rather than piling the stream
# up behind it, and the receiver counts the drop-outs; no connection is torn down (the line
# counts one); the lag of every stretch of the received audio stays within the buffers' lengths
# of the first (below); both peers' memory stays bounded; and once the link is fast again the
# route plays on within a receive buffer of its first lag for the rest of the run, without a gap.
#
#   slow-link-between-hosts-test.sh PEER HOST LINE WORK PORT RATE SLOW_FROM SLOW_UNTIL SECONDS
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"

peer=$1 host=$2 line=$3 work=$4 port=$5 rate=$6 slowFrom=$7 slowUntil=$8 seconds=$9
timeFactor=${CORVEX_TIME_FACTOR:-1}
bufferFrames=8192
# The most a stretch's lag may exceed the first's by: the send queue's length (8 blocks of 4096
# frames), which the sender lets the link fall behind by; the time the slow link takes to fill
# the receive buffer again after each drop-out (its target at the link's share of the stream's
# 384 kB a second); and a second, in which the sender learns the link's new rate and TCP recovers
# from the packets the link's queue dropped. A sender that let the stream pile up would add what
# the link cannot carry: 4 s over the 6 s at this rate.
queueFrames=32768
refillFrames=$(( bufferFrames * 384000 / rate ))
lagLimitFrames=$(( queueFrames + refillFrames + 48000 ))
failures=0
watchPid=""

fail()
{
    echo "FAILED: $*"
    failures=$(( failures + 1 ))
}

cleanup()
{
    [ -n "$watchPid" ] && kill "$watchPid" 2> /dev/null
    corvex_two_hosts_down
}

command -v sox > /dev/null || corvex_two_hosts_skip "no 'sox' command"
trap cleanup EXIT
mkdir -p "$work"
rm -rf "$work/route" "$work/route.log" "$work/line.log" "$work/stretches.txt" "$work/memory.txt"

corvex_two_hosts_up_through "$work/line.log" sh "$here/../with-realtime-priority.sh" "$line" \
    --seconds $(( 120 * timeFactor )) --delay 20 --rate "0" --rate "$rate@$slowFrom" \
    --rate "0@$slowUntil"

# The largest resident size of the processes in each host, sampled twice a second.
(
    peakA=0 peakB=0
    while :; do
        for pid in $(ip netns pids "$CORVEX_NS_A" 2> /dev/null); do
            rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || echo 0)
            [ "${rss:-0}" -gt "$peakA" ] && peakA=$rss
        done
        for pid in $(ip netns pids "$CORVEX_NS_B" 2> /dev/null); do
            rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || echo 0)
            [ "${rss:-0}" -gt "$peakB" ] && peakB=$rss
        done
        echo "$peakA $peakB" > "$work/memory.txt"
        sleep 0.5
    done
) &
watchPid=$!

export CORVEX_PEER_PRIORITY=10
export CORVEX_SEND_TO="$CORVEX_ADDRESS_B"
export CORVEX_IN_SENDER="ip netns exec $CORVEX_NS_A"
export CORVEX_IN_RECEIVER="ip netns exec $CORVEX_NS_B"
export CORVEX_SENDER_PEER="$peer" CORVEX_RECEIVER_PEER="$peer"
export CORVEX_RECEIVER_OPTIONS="--rcv-buffer $bufferFrames"
# The compare at the end needs 3 s of the sent audio whole: the route after the link is fast.
sh "$here/../vst3-host/check-network-pair.sh" "$host" "" "$work/route" "$port" "$seconds" 3 \
    --block 512 > "$work/route.log" 2>&1 || { cat "$work/route.log"; fail "the route did not run, or never played whole again"; }
kill "$watchPid" 2> /dev/null || true
watchPid=""

grep -E "^[0-9.]+ s: " "$work/route/receiver.log" | awk 'NR % 4 == 0' || true
dropOuts=$(sed -n 's/.*, Drop Outs \([0-9.]*\),.*/\1/p' "$work/route/receiver.log" | tail -1)
echo "drop-outs the receiver counted: ${dropOuts:-none}"
awk -v d="${dropOuts:-0}" 'BEGIN { exit d > 0 ? 0 : 1 }' ||
    fail "the receiver shows no drop-out while the link was slower than the stream"

"$host" compare "$work/route/sent.wav" "$work/route/received.wav" --stretches \
    > "$work/stretches.txt" 2>&1 || true
cat "$work/stretches.txt"
# Each stretch: where it starts in the received file, its length, where in the sent audio.
awk -v limit="$lagLimitFrames" -v rate=48000 -v slowUntil="$slowUntil" '
    /^segment / { n++; start[n] = $2; length_[n] = $3; lag[n] = $2 - $4 }
    END {
        if (n == 0) { print "no stretch of the sent audio was received"; exit 1 }
        worst = 0
        for (i = 1; i <= n; i++) if (lag[i] - lag[1] > worst) worst = lag[i] - lag[1]
        printf "%d stretches; the lag grew by at most %d frames (%.0f ms) over the first %d\n",
            n, worst, worst * 1000 / rate, lag[1]
        if (worst > limit) { printf "the lag grew beyond %d frames\n", limit; exit 1 }
        # The last stretch runs from before the end of the slow part to the end of the audio,
        # at about the first lag: the buffer trimmed what the link delivered late.
        printf "the last stretch: %.1f s at a lag %d frames from the first\n",
            length_[n] / rate, lag[n] - lag[1]
        if (length_[n] < 3 * rate) { print "the route did not play on whole once the link was fast"; exit 1 }
        if (lag[n] - lag[1] > bufferFrames) { print "the route plays on later than it began" ; exit 1 }
    }' bufferFrames="$bufferFrames" "$work/stretches.txt" ||
    fail "the received stretches are not what a bounded route gives"

read -r peakA peakB < "$work/memory.txt" || true
echo "peak resident size: sender's host ${peakA:-?} kB, receiver's host ${peakB:-?} kB"
memoryLimit=$(( 400000 * timeFactor ))
[ "${peakA:-0}" -gt 0 ] && [ "${peakA}" -lt "$memoryLimit" ] && [ "${peakB:-0}" -lt "$memoryLimit" ] ||
    fail "a peer's memory was not measured or passed $memoryLimit kB"

kill -TERM "$CORVEX_LINE_PID"
wait "$CORVEX_LINE_PID" || fail "the delay line ended with status $?"
cat "$work/line.log"
toReceiver=$(sed -n 's/^a->b: \([0-9]*\) connections opened.*/\1/p' "$work/line.log")
[ "$toReceiver" = 1 ] ||
    fail "the sender opened ${toReceiver:-no count of} connections to the receiver: one expected"

trap - EXIT
corvex_two_hosts_down_checked || failures=$(( failures + 1 ))
[ "$failures" -eq 0 ] || exit 1
echo "a link slower than the stream: one connection, drop-outs shown, the lag and memory bounded, the route whole again once the link is fast"

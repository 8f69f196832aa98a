#!/usr/bin/env bash
# A link slower than the stream: the two test hosts joined only through the delay line, 20 ms
# each way, which takes RATE bytes a second (a router's queue of 100 ms before it) from second
# SLOW_FROM to second SLOW_UNTIL of its run and all it is given outside them. The sending mixer
# peer in host A streams plain floats (about 390 kB a second) to the receiving one in host B for
# SECONDS. While the link is slow the sender leaves whole blocks out rather than piling the stream
# up behind it, and the receiver counts the drop-outs; no connection is torn down (the line
# counts one); the lag of every stretch of the received audio stays within the buffers' lengths
# of the first (below); both peers' memory stays bounded; and once the link is fast again the
# route plays on within a receive buffer of its first lag for the rest of the run, without a gap:
# everything sent from a second and a quarter after the link's return on plays whole (0.8 to
# 1.1 s were seen at a quarter of the stream's rate on a busy machine). Every "B1 Latency" the
# receiver shows while audio plays, within a block and 3 ms (5 ms above it, for the threads
# carrying a block late on a busy machine): on a route whole for the last 2.5 s, its lag (the
# measurement takes up to 64 blocks to learn the sender's schedule again after the blocks it left
# out, and the figure moves a second after the measurement); on a route heard in pieces, whose
# stretches each play at another lag, a figure among the lags heard in the 3 s before it.
#
# CONGESTION, when given, is the congestion control of the sender's route (a skip where the kernel
# has none of that name): one that probes its round trip (BBR) makes the receiver hold its pause
# too, which the bounds here leave out.
#
# DELAY_MS is the link's delay each way (20 ms by default). A RATE of "cut" cuts the link both
# ways from SLOW_FROM to SLOW_UNTIL instead (an outage: every packet sent meanwhile is lost), and
# "loss:PPM" loses each packet with a chance of PPM in a million for the whole run (nothing then
# returns: the drop-outs and the wholeness after the return are not asked). WHOLE_AFTER is how
# soon after the link's return everything sent must play whole (1.25 s by default). A RATE of
# "step:MS" makes the path longer by MS each way at SLOW_FROM, for good (SLOW_UNTIL is then the
# same second): the route may drop out there once, counted, and plays on at the longer lag;
# everything sent from WHOLE_AFTER seconds after the step plays whole, and every reading from
# then on is judged as any (the figure of a stretch that has played 2 s is its lag). A step of
# "step:-MS" makes the path shorter instead: the line starts MS longer each way than DELAY_MS and
# falls to it at SLOW_FROM; the route never drops out nor falls silent from then on, its lag comes
# down to the shorter link's (DELAY_MS and the receive buffer), within a block and 10 ms, by
# WHOLE_AFTER seconds after the fall and stays there, and every reading is judged.
#
# QUIET_AFTER, when given, is how soon after the link's return the receiver may count no further
# drop-out to the end (a store that holds the link's pause again).
#
# STRANGERS, when given with an outage, is a number of connections in the receiver's host that
# say Connect and nothing else, opened as the link is cut and each opened again as soon as the
# receiver closes it, until 3 s after the link's return: none of them takes the bus, and the
# route's silence (the longest stretch of the received file without what was sent) is at most
# the outage and WHOLE_AFTER.
#
# PLAYED_AT_LEAST, when given with a slow link, is the share of what the sender played while the
# link was slow (SLOW_FROM to SLOW_UNTIL) that must be heard: a link that carries part of the
# stream plays what comes in time, in pieces at the route's lag, not nothing.
#
#   slow-link-between-hosts-test.sh PEER HOST LINE WORK PORT RATE SLOW_FROM SLOW_UNTIL SECONDS \
#       [CONGESTION [DELAY_MS [WHOLE_AFTER [QUIET_AFTER [STRANGERS [PLAYED_AT_LEAST]]]]]]
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"

peer=$1 host=$2 line=$3 work=$4 port=$5 rate=$6 slowFrom=$7 slowUntil=$8 seconds=$9
congestion=${10:-} delayMs=${11:-20} wholeAfter=${12:-1.25} quietAfter=${13:-}
strangers=${14:-0} playedAtLeast=${15:-}
isLossy=0 isCut=0 isStep=0 stepMs=0 isShorter=0
lineDelayMs=$delayMs
senderOptions=()
if [ "$rate" = cut ]; then
    isCut=1
    # An outage: the link cut both ways, every packet sent meanwhile lost.
    lineOptions=(--outage "$slowFrom+$(( (slowUntil - slowFrom) * 1000 ))")
    rate=0
elif [ "${rate#loss:}" != "$rate" ]; then
    # A lossy link for the whole run: each packet lost with a chance of PPM in a million.
    lineOptions=(--loss-ppm "${rate#loss:}")
    rate=0 isLossy=1
elif [ "${rate#step:}" != "$rate" ]; then
    # A path that grows longer for good, or (a negative step) one that grows shorter.
    stepMs=${rate#step:}
    if [ "$stepMs" -lt 0 ]; then
        lineDelayMs=$(( delayMs - stepMs ))
        lineOptions=(--delay-step "$delayMs@$slowFrom")
        isShorter=1
    else
        lineOptions=(--delay-step "$(( delayMs + stepMs ))@$slowFrom")
    fi
    rate=0 isStep=1
    # Lossless-compressed (about 40 % of the rate): at a round trip grown by twice the step, a
    # TCP sender's window carries a plain-float stream's rate only seconds later (BBR's only once
    # its path's least round trip, which it holds for 10 s, is measured again), which is the
    # sender's transport and not what the receiver does with the longer path.
    senderOptions=(--compression 1)
else
    lineOptions=(--rate "0" --rate "$rate@$slowFrom" --rate "0@$slowUntil")
fi
timeFactor=${CORVEX_TIME_FACTOR:-1}
# A sanitizer's build runs its peers several times slower: it has that much longer to come back.
wholeAfter=$(awk -v after="$wholeAfter" -v factor="$timeFactor" 'BEGIN { print after * factor }')
# How long a stretch plays before its figure must be its lag: after a longer path, 2 s.
wholeReading=2.5
[ "$isStep" = 1 ] && wholeReading=2
bufferFrames=8192
# The most a stretch's lag may exceed the first's by: the send queue's length (8 blocks of 4096
# frames), which the sender lets the link fall behind by; the time the slow link takes to fill
# the receive buffer again after each drop-out (its target at the link's share of the stream's
# 384 kB a second); and a second, in which the sender learns the link's new rate and TCP recovers
# from the packets the link's queue dropped. A sender that let the stream pile up would add what
# the link cannot carry: 4 s over the 6 s at this rate.
queueFrames=32768
# A longer path plays that much later, and its store holds a longer round trip: up to twice the
# step again; on a probing congestion control (BBR) the store holds its pause, two round trips and
# a hold of about one, which grow by six steps (within the three quarters of the receive ring a
# start may fill), where the sender may not leave BBR for CUBIC (which pauses for nothing). Every
# stretch's lag may grow by as much more.
longerFrames=$(( stepMs > 0 ? stepMs * 48 * 3 : 0 ))
[ "$stepMs" -gt 0 ] && [ "${congestion#bbr}" != "$congestion" ] && longerFrames=$(( stepMs * 48 * 7 ))
refillFrames=$(( rate > 0 ? bufferFrames * 384000 / rate : bufferFrames ))
lagLimitFrames=$(( queueFrames + refillFrames + 48000 + longerFrames ))
failures=0
watchPid=""
strangersPid=""

fail()
{
    echo "FAILED: $*"
    failures=$(( failures + 1 ))
}

cleanup()
{
    [ -n "$watchPid" ] && kill "$watchPid" 2> /dev/null
    [ -n "$strangersPid" ] && kill "$strangersPid" 2> /dev/null
    corvex_two_hosts_down
}

command -v sox > /dev/null || corvex_two_hosts_skip "no 'sox' command"
trap cleanup EXIT
mkdir -p "$work"
rm -rf "$work/route" "$work/route.log" "$work/line.log" "$work/stretches.txt" "$work/memory.txt" \
    "$work/memory.txt.new" "$work/strangers.log"

corvex_two_hosts_up_through "$work/line.log" sh "$here/../with-realtime-priority.sh" "$line" \
    --seconds $(( 120 * timeFactor )) --delay "$lineDelayMs" "${lineOptions[@]}"
# The line counts its seconds from when it joined the hosts.
lineStart=$(date +%s.%N)

if [ -n "$congestion" ]; then
    corvex_in_a ip route replace "$CORVEX_ADDRESS_B/32" dev "$CORVEX_LINK_A" src "$CORVEX_ADDRESS_A" \
            congctl "$congestion" 2> /dev/null ||
        { trap - EXIT; cleanup; corvex_two_hosts_skip "no '$congestion' congestion control in this kernel"; }
    corvex_in_a ip route show "$CORVEX_ADDRESS_B/32"
fi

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
        # Written aside and renamed: the watcher may be stopped at any moment, and the file
        # then still holds the last whole sample.
        echo "$peakA $peakB" > "$work/memory.txt.new"
        mv -f "$work/memory.txt.new" "$work/memory.txt"
        sleep 0.5
    done
) &
watchPid=$!

if [ "$isCut" = 1 ] && [ "$strangers" -gt 0 ]; then
    # From the cut until 3 s after the return, in the receiver's host.
    (
        sleep "$(awk -v l="$lineStart" -v from="$slowFrom" -v now="$(date +%s.%N)" \
            'BEGIN { d = l + from - now; print (d > 0 ? d : 0) }')"
        exec ip netns exec "$CORVEX_NS_B" "$host" strangers 127.0.0.1 "$port" "$strangers" \
            $(( slowUntil - slowFrom + 3 ))
    ) > "$work/strangers.log" 2>&1 &
    strangersPid=$!
fi

export CORVEX_PEER_PRIORITY=10
export CORVEX_SEND_TO="$CORVEX_ADDRESS_B"
export CORVEX_IN_SENDER="ip netns exec $CORVEX_NS_A"
export CORVEX_IN_RECEIVER="ip netns exec $CORVEX_NS_B"
export CORVEX_SENDER_PEER="$peer" CORVEX_RECEIVER_PEER="$peer"
export CORVEX_RECEIVER_OPTIONS="--rcv-buffer $bufferFrames"
# The pair's own compare reads the whole file at one lag, which a route in pieces need not have
# (the route after the link is fast may play a block off the first): it asks nothing here, and
# the stretches below judge the route.
sh "$here/../vst3-host/check-network-pair.sh" "$host" "" "$work/route" "$port" "$seconds" 0 \
    --block 512 "${senderOptions[@]}" > "$work/route.log" 2>&1 || { cat "$work/route.log"; fail "the route did not run, or never played whole again"; }
kill "$watchPid" 2> /dev/null || true
watchPid=""
if [ -n "$strangersPid" ]; then
    wait "$strangersPid" || fail "the strangers could not connect to the receiver"
    strangersPid=""
    cat "$work/strangers.log"
fi
strangersPid=""

# A busy machine may start the peers so late that the link is already slow when the route
# begins: its first stretch then has no lag of a fast link to measure the others by. That is
# said, and the judgements that need it are left out.
senderStart=$(sed -n 's/^clock start //p' "$work/route/sender.log")
receiverStart=$(sed -n 's/^clock start //p' "$work/route/receiver.log")
isStartedInTime=$(awk -v s="${senderStart:-0}" -v l="$lineStart" -v from="$slowFrom" \
    'BEGIN { print (s > 0 && s + 2 <= l + from) ? 1 : 0 }')
[ "$isStartedInTime" = 1 ] ||
    echo "the sender started less than 2 s before the link became slow: neither its drop-outs, the lags against the first nor the wholeness after the link's return are judged"

grep -E "^[0-9.]+ s: " "$work/route/receiver.log" | awk 'NR % 4 == 0' || true
dropOuts=$(sed -n 's/.*, Drop Outs \([0-9.]*\),.*/\1/p' "$work/route/receiver.log" | tail -1)
echo "drop-outs the receiver counted: ${dropOuts:-none}"
# A longer path costs a drop-out, counted, and none once the route plays whole again: the counts
# at the last readings before the step and before then against the last. The route is whole by
# WHOLE_AFTER after the step in what was sent, which plays the longer path's lag later (at most
# the second the read-out reaches), and the receiver's count is printed once a second: the count
# settles by WHOLE_AFTER and a second after the step, 3 s at the least. A second drop-out before
# then is the sender's TCP, whose window carries the stream's rate at the longer round trip only a
# moment later (CUBIC's), or a re-start on its first blocks over the longer path; it is said, not
# counted. A shorter path costs none.
stepAt=0
if [ "$isStep" = 1 ] && [ "$isStartedInTime" = 1 ]; then
    stepAt=$(awk -v l="$lineStart" -v from="$slowFrom" -v r="${receiverStart:-0}" 'BEGIN { print l + from - r }')
    countBefore()
    {
        awk -v at="$1" '/^[0-9.]+ s: / && $1 + 0 < at + 0 { v = $0; sub(/.*, Drop Outs /, "", v); sub(/,.*/, "", v); d = v } END { print d + 0 }' "$work/route/receiver.log"
    }
    before=$(countBefore "$stepAt")
    settleAfter=$(awk -v after="$wholeAfter" 'BEGIN { print (after + 1 > 3 ? after + 1 : 3) }')
    settled=$(countBefore "$(awk -v at="$stepAt" -v after="$settleAfter" 'BEGIN { print at + after }')")
    if [ "$isShorter" = 1 ]; then
        echo "drop-outs before the path grew shorter: $before; at the end: ${dropOuts:-0}"
        # The receiver shows the count with a decimal ("1.0"): compared as numbers.
        awk -v b="$before" -v d="${dropOuts:-0}" 'BEGIN { exit d == b ? 0 : 1 }' ||
            fail "the shorter path cost $(awk -v b="$before" -v d="${dropOuts:-0}" 'BEGIN { print d - b }') drop-outs: none expected"
    else
        echo "drop-outs before the path grew longer: $before; $settleAfter s after: $settled; at the end: ${dropOuts:-0}"
        awk -v b="$before" -v s="$settled" -v d="${dropOuts:-0}" 'BEGIN { exit d - b >= 1 && d - b <= 2 && d == s ? 0 : 1 }' ||
            fail "the longer path cost $(awk -v b="$before" -v d="${dropOuts:-0}" 'BEGIN { print d - b }') drop-outs, $(awk -v s="$settled" -v d="${dropOuts:-0}" 'BEGIN { print d - s }') of them $settleAfter s after it or later: one or two within $settleAfter s expected"
    fi
fi
# From QUIET_AFTER seconds after the link's return on, no drop-out more.
if [ -n "$quietAfter" ] && [ "$isStartedInTime" = 1 ]; then
    quietAt=$(awk -v l="$lineStart" -v until="$slowUntil" -v after="$quietAfter" -v r="${receiverStart:-0}" 'BEGIN { print l + until + after - r }')
    quiet=$(awk -v at="$quietAt" '/^[0-9.]+ s: / && $1 + 0 < at + 0 { v = $0; sub(/.*, Drop Outs /, "", v); sub(/,.*/, "", v); d = v } END { print d + 0 }' "$work/route/receiver.log")
    echo "drop-outs $quietAfter s after the link's return: $quiet; at the end: ${dropOuts:-0}"
    awk -v q="$quiet" -v d="${dropOuts:-0}" 'BEGIN { exit d == q ? 0 : 1 }' ||
        fail "the route dropped out again later than $quietAfter s after the link's return"
fi
# An outage's drop-out stays counted though the route comes back on a new connection.
[ "$isStartedInTime" != 1 ] || [ "$isLossy" = 1 ] || [ "$isStep" = 1 ] || awk -v d="${dropOuts:-0}" 'BEGIN { exit d > 0 ? 0 : 1 }' ||
    fail "the receiver shows no drop-out while the link was slower than the stream, or cut"

"$host" compare "$work/route/sent.wav" "$work/route/received.wav" --stretches \
    > "$work/stretches.txt" 2>&1 || true
cat "$work/stretches.txt"
# Each stretch: where it starts in the received file, its length, where in the sent audio.
awk -v limit="$lagLimitFrames" -v rate=48000 -v slowUntil="$slowUntil" -v judged="$isStartedInTime" '
    /^segment / { n++; start[n] = $2; length_[n] = $3; lag[n] = $2 - $4 }
    END {
        if (n == 0) { print "no stretch of the sent audio was received"; exit 1 }
        worst = 0
        for (i = 1; i <= n; i++) if (lag[i] - lag[1] > worst) worst = lag[i] - lag[1]
        printf "%d stretches; the lag grew by at most %d frames (%.0f ms) over the first %d\n",
            n, worst, worst * 1000 / rate, lag[1]
        if (worst > limit && judged) { printf "the lag grew beyond %d frames\n", limit; exit 1 }
        # The last stretch runs from before the end of the slow part to the end of the audio,
        # at about the first lag: the buffer trimmed what the link delivered late.
        printf "the last stretch: %.1f s at a lag %d frames from the first\n",
            length_[n] / rate, lag[n] - lag[1]
        if (length_[n] < 3 * rate && !lossy) { print "the route did not play on whole once the link was fast"; exit 1 }
        if (lag[n] - lag[1] > bufferFrames + longer && judged) { print "the route plays on later than it began" ; exit 1 }
    }' bufferFrames="$bufferFrames" lossy="$isLossy" longer="$longerFrames" "$work/stretches.txt" ||
    fail "the received stretches are not what a bounded route gives"

# A shorter path: from the fall on the route never falls silent, and its lag comes down to the
# shorter link's, its delay and the receive buffer, within a block and 10 ms, by WHOLE_AFTER
# seconds after the fall, and stays there (the buffer leaves a few milliseconds out at a time,
# each a stretch of its own: how many, and over how long, is printed). A stretch's lag counts from
# when the sender played what it holds (the two peers' clock starts).
[ "$isShorter" = 0 ] || [ "$isStartedInTime" != 1 ] || awk -v rate=48000 -v at="$stepAt" \
    -v link="$delayMs" -v buffer="$bufferFrames" -v after="$wholeAfter" -v block=512 \
    -v offset="$(awk -v s="${senderStart:-0}" -v r="${receiverStart:-0}" 'BEGIN { print (s - r) * 48000 }')" '
    /^gap / && $4 == "inside" { gapStart[++g] = $2; gapLength[g] = $3 }
    /^segment / { n++; start[n] = $2; length_[n] = $3; lag[n] = $2 - $4 - offset }
    END {
        fall = at * rate
        for (i = 1; i <= n; i++) if (start[i] <= fall) before = i
        if (before == 0) { print "no stretch played at the fall"; exit 1 }
        for (i = 1; i <= g; i++)
            if (gapStart[i] + gapLength[i] > fall) {
                printf "a gap of %.1f ms %.2f s after the fall\n", gapLength[i] * 1000 / rate,
                    (gapStart[i] - fall) / rate
                bad = 1
            }
        wanted = link * rate / 1000 + buffer
        within = block + 10 * rate / 1000
        down = 0
        for (i = before; i <= n; i++) {
            off = lag[i] - wanted
            if (off < 0) off = -off
            if (down == 0 && off <= within) down = i
            if (down > 0 && off > within) {
                printf "a stretch %.2f s after the fall plays %.1f ms off the shorter path'"'"'s lag\n",
                    (start[i] - fall) / rate, (lag[i] - wanted) * 1000 / rate
                bad = 1
            }
        }
        if (down == 0) { print "the lag never came down to the shorter path'"'"'s"; exit 1 }
        printf "the lag came down from %.1f to %.1f ms in %d stretches, %.1f ms off the shorter path'"'"'s from %.2f s after the fall\n",
            lag[before] * 1000 / rate, lag[n] * 1000 / rate, n - before,
            (lag[n] - wanted) * 1000 / rate, (start[down] - fall) / rate
        if ((start[down] - fall) / rate > after) { print "later than " after " s"; bad = 1 }
        exit bad
    }' "$work/stretches.txt" ||
    fail "the shorter path did not lower the lag without a gap"

# Every "B1 Latency" shown while the sender ran, against the lag heard in the stretch playing when
# it was shown: what plays never later than the figure (within a block and 3 ms, 5 ms above for
# the threads carrying a block late on a busy machine); the figure of a stretch that has played
# whole for 2.5 s its lag (the measurement takes up to 64 blocks to learn the sender's schedule
# again after the blocks it left out, and the figure moves a second after the measurement); that
# of a younger stretch among the lags heard in the 3 s before it, the stretch before it's and that
# of the last stretch that played for a second (the figure's hold) before it.
# After a longer path the readings of its first 2 s are not judged: the route starts again there
# while the sender's TCP may still leave blocks out, which the figure learns only once they play.
# Before a shorter one only its last 3 s are: the route's start over the longer path, TCP's slow
# start over a round trip of 660 ms, is the longer path's entries' to judge.
readingsEnd=$(awk -v s="${senderStart:-0}" -v r="${receiverStart:-0}" -v seconds="$seconds" 'BEGIN { print s - r + seconds }')
if [ "$isStep" = 1 ] && [ "$isShorter" = 0 ] && [ "$isStartedInTime" = 1 ]; then
    readingWindows="-1:$stepAt $(awk -v at="$stepAt" 'BEGIN { print at + 2 }'):$readingsEnd"
elif [ "$isShorter" = 1 ] && [ "$isStartedInTime" = 1 ]; then
    readingWindows="$(awk -v at="$stepAt" 'BEGIN { print at - 3 }'):$readingsEnd"
else
    readingWindows="-1:$readingsEnd"
fi
for window in $readingWindows; do
    awk -f "$here/readings-by-stretch.awk" -v s="${senderStart:-0}" -v r="${receiverStart:-0}" \
        -v from="${window%%:*}" -v until="${window#*:}" \
        -v slack=5 -v whole="$wholeReading" "$work/stretches.txt" "$work/route/receiver.log" ||
        fail "the latency shown is not the lag heard in its own stretch"
done

# With strangers waiting on the port, the sender's audio comes back as soon as without them: the
# longest span of the received file between two stretches of what was sent is the outage's, and
# at most WHOLE_AFTER beyond it.
[ "$strangers" -eq 0 ] || [ "$isStartedInTime" != 1 ] || awk -v rate=48000 \
    -v most="$(awk -v from="$slowFrom" -v until="$slowUntil" -v after="$wholeAfter" 'BEGIN { print until - from + after }')" '
    /^segment / { n++; start[n] = $2; length_[n] = $3 }
    END {
        longest = 0
        for (i = 2; i <= n; i++) {
            gap = start[i] - (start[i - 1] + length_[i - 1])
            if (gap > longest) longest = gap
        }
        printf "the longest silence of the route: %.2f s (at most %.2f s)\n", longest / rate, most
        exit longest <= most * rate ? 0 : 1 }' "$work/stretches.txt" ||
    fail "the route was silent for longer than the outage and $wholeAfter s"
grep -q 'Receiving From "stranger"' "$work/route/receiver.log" &&
    fail "a stranger that only said Connect took the bus"

# Of what the sender played while the link was slow, at least PLAYED_AT_LEAST is heard: the sent
# audio of every stretch within the slow seconds, against their length.
[ -z "$playedAtLeast" ] || [ "$isStartedInTime" != 1 ] || awk -v s="${senderStart:-0}" \
    -v l="$lineStart" -v from="$slowFrom" -v until="$slowUntil" -v rate=48000 \
    -v least="$playedAtLeast" '
    /^segment / {
        first = $4; last = $4 + $3
        if (first < (l + from - s) * rate) first = (l + from - s) * rate
        if (last > (l + until - s) * rate) last = (l + until - s) * rate
        if (last > first) heard += last - first
    }
    END {
        share = heard / ((until - from) * rate)
        printf "of what was sent while the link was slow, %.2f was heard (at least %.2f)\n", share, least
        exit share >= least ? 0 : 1 }' "$work/stretches.txt" ||
    fail "the route played less than $playedAtLeast of what was sent while the link was slow"

# Everything sent from WHOLE_AFTER seconds after the link's return on plays whole: within the
# last stretch (a lossy link has no return; a route that began on the slow link starts at the
# return, with a new connection's catching up, which is not judged here).
[ "$isLossy" = 1 ] || [ "$isStartedInTime" != 1 ] || awk -v s="${senderStart:-0}" -v l="$lineStart" -v until="$slowUntil" \
    -v rate=48000 -v after="$wholeAfter" '
    /^segment / { n++; sent[n] = $4 }
    END {
        if (n == 0) { print "no stretch received"; exit 1 }
        printf "the last stretch holds what was sent from %.2f s after the link returned\n",
            sent[n] / rate - (l + until - s)
        exit sent[n] <= (l + until + after - s) * rate ? 0 : 1 }' "$work/stretches.txt" ||
    fail "the route was not whole within $wholeAfter s of the link's return"

read -r peakA peakB < "$work/memory.txt" || true
echo "peak resident size: sender's host ${peakA:-?} kB, receiver's host ${peakB:-?} kB"
memoryLimit=$(( 400000 * timeFactor ))
[ "${peakA:-0}" -gt 0 ] && [ "${peakA}" -lt "$memoryLimit" ] && [ "${peakB:-0}" -lt "$memoryLimit" ] ||
    fail "a peer's memory was not measured or passed $memoryLimit kB"

kill -TERM "$CORVEX_LINE_PID"
wait "$CORVEX_LINE_PID" || fail "the delay line ended with status $?"
cat "$work/line.log"
toReceiver=$(sed -n 's/^a->b: \([0-9]*\) connections opened.*/\1/p' "$work/line.log")
# After an outage the sender connects again: its handshakes still on their way when the link
# returns (a new one every round trip and a quarter, and TCP's resends of the earlier ones) may
# cross it within the same round trip, and the first answered is kept, the others closed at once.
mostConnections=1
[ "$isCut" = 1 ] && mostConnections=4
[ -n "$toReceiver" ] && [ "$toReceiver" -ge 1 ] && [ "$toReceiver" -le "$mostConnections" ] ||
    fail "the sender opened ${toReceiver:-no count of} connections to the receiver: at most $mostConnections expected"

trap - EXIT
corvex_two_hosts_down_checked || failures=$(( failures + 1 ))
[ "$failures" -eq 0 ] || exit 1
echo "a link slower than the stream: one connection, drop-outs shown, the lag and memory bounded, the route whole again once the link is fast"

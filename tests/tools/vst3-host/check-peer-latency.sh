#!/bin/sh
# Checks that the latency the receiving mixer peer reports ("B1 Latency") is the latency its
# audio really has: the lag compare finds, corrected by the two peers' clock start lines, gives
# when each sent frame played at the receiver. The receive buffer first reports the latency it
# has at its target fill (whole blocks of the wait it measured at its start plus its prefill),
# then, once it has placed a few blocks' stamps (a remote sender's at their arrival less the
# one-way transit), the delay it measures between each block's sending and its playing. Audio
# that came late at the start, or a sender's burst after it (TCP's slow start on a long link),
# leaves the buffer fuller than its target while it plays on (it trims only above twice the
# target), and the audio is that much later: "Buffer Level" shows it, in percent of the target,
# and the measured delay holds it. The reported latency then agrees with the measured latency
# within one block, as each peer processes a block at once at the start of its period, so the
# two block grids stand up to a block apart. The measured latency may also stand above it by
# networkSlackMs: a sender's block that the threads carrying it (the sender's worker, a relay,
# the receiving server thread) deliver a few milliseconds late, on a busy machine, is stamped
# that much later than it left.
#
# "Network Latency" is half the round trip the receiver measured when the sender connected (from
# its Connect reply to the sender's Ping), or the sender's own where shorter: known, and at
# least the one-way delay CORVEX_LINK_DELAY_MS (ms; 0 by default) that a relay adds to the link,
# and at most networkSlackMs more: the link's own trip (well under a millisecond on loopback or a
# veth pair) and the receiving server thread's answer to the sender's ping, which a busy machine
# may schedule a few milliseconds late. A link whose packets each take up to
# CORVEX_LINK_JITTER_MS (ms; 0 by default) more or less than its delay widens that range by as
# much either way.
#
#   check-peer-latency.sh PEER HOST BUNDLE WORK PORT
#
# CORVEX_RECEIVE_BUFFER_FRAMES is the receiver's "Rcv Buffer" (8192 frames, 171 ms, by default)
# and CORVEX_ROUTE_SECONDS the length of the sent audio (6 s by default): a long link needs a
# buffer that outlasts the gaps in which TCP's slow start delivers less than the stream's rate,
# and a route long enough to run on past them.
#
# CORVEX_SETTLE_SECONDS (0 by default) leaves out the receiver's lines of the route's first
# seconds beyond the first one: a long link's start may drop out and start again at another lag.
#
# Between two test hosts, the environment of check-network-pair.sh says where each end runs.
set -u
peer=$1 host=$2 bundle=$3 work=$4 port=$5
block=512 bufferFrames=${CORVEX_RECEIVE_BUFFER_FRAMES:-8192} seconds=${CORVEX_ROUTE_SECONDS:-6}
linkDelayMs=${CORVEX_LINK_DELAY_MS:-0}
linkJitterMs=${CORVEX_LINK_JITTER_MS:-0}
networkSlackMs=5
here=$(dirname "$0")
CORVEX_SENDER_PEER=$peer CORVEX_RECEIVER_PEER=$peer \
    CORVEX_RECEIVER_OPTIONS="--rcv-buffer $bufferFrames" \
    sh "$here/check-network-pair.sh" "$host" "$bundle" "$work" "$port" "$seconds" 2 --block $block \
    ${CORVEX_SENDER_OPTIONS:-} \
    >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
cat "$work.log"
lag=$(sed -n 's/^lag \([0-9]*\) samples.*/\1/p' "$work.log")
senderStart=$(sed -n 's/^clock start //p' "$work/sender.log")
receiverStart=$(sed -n 's/^clock start //p' "$work/receiver.log")
[ -n "$lag" ] && [ -n "$senderStart" ] && [ -n "$receiverStart" ] ||
    { echo "missing the lag or a clock start"; exit 1; }
# The receiver's status lines while the audio flows, from 1 s into the sender's run to half a
# second before its end (the receiver started first, by however long its host took to listen),
# and of them the one with the median "Buffer Level": a sender's block that a busy machine's
# threads deliver late shows the level a block or two lower for a moment while the audio's lag
# stays, which one line taken at a fixed time may catch; the median of the run's lines reads the
# level the buffer holds.
line=$(awk -v s="$senderStart" -v r="$receiverStart" -v seconds="$seconds" \
    -v settle="${CORVEX_SETTLE_SECONDS:-0}" '
    /^[0-9.]+ s: / && $1 >= s - r + 1 + settle && $1 <= s - r + seconds - 0.5 {
        level = $0; sub(/.*, Buffer Level /, "", level); sub(/,.*/, "", level);
        levels[n] = level + 0; lines[n] = $0; n++ }
    END {
        if (n == 0) exit;
        # The lines in the order of their levels; the middle one (the upper middle of an even
        # count, as the moments a busy machine makes only lower the level).
        for (i = 0; i < n; i++) order[i] = i;
        for (i = 1; i < n; i++)
            for (j = i; j > 0 && levels[order[j - 1]] > levels[order[j]]; j--) {
                t = order[j]; order[j] = order[j - 1]; order[j - 1] = t }
        print lines[order[int(n / 2)]] }' "$work/receiver.log")
echo "the receiver while the audio flows (the median level of its lines): $line"
reportedMs=$(echo "$line" | sed -n 's/^[0-9.]* s: B1 Latency \([0-9.]*\) ms.*/\1/p')
levelPercent=$(echo "$line" | sed -n 's/.*, Buffer Level \([0-9.]*\),.*/\1/p')
[ -n "$reportedMs" ] && [ -n "$levelPercent" ] ||
    { echo "missing the reported latency or the buffer level"; exit 1; }
awk -v lag="$lag" -v s="$senderStart" -v r="$receiverStart" -v ms="$reportedMs" \
    -v level="$levelPercent" -v target="$bufferFrames" -v block="$block" \
    -v slack="$networkSlackMs" 'BEGIN {
        measured = lag - (s - r) * 48000; reported = ms * 48;
        printf "measured latency %.0f frames, reported %.0f frames, the buffer %.0f frames over its target\n",
            measured, reported, (level - 100) / 100 * target;
        # The read-out stops at a second.
        difference = (measured > 48000 ? 48000 : measured) - reported;
        exit difference >= -block && difference <= block + slack * 48 ? 0 : 1 }' ||
    { echo "the reported latency differs from the measured latency by more than a block ($block), or $networkSlackMs ms more above"; exit 1; }
networkMs=$(echo "$line" | sed -n 's/.*, Network Latency \(-\?[0-9.]*\),.*/\1/p')
[ -n "$networkMs" ] || { echo "missing the network latency"; exit 1; }
awk -v ms="$networkMs" -v delay="$linkDelayMs" -v jitter="$linkJitterMs" \
    -v slack="$networkSlackMs" 'BEGIN {
        printf "network latency %.1f ms (round trip %.1f ms), the link adds %d ms each way (jitter %d ms)\n",
            ms, 2 * ms, delay, jitter;
        # The status line rounds to a tenth of a millisecond.
        exit ms >= 0 && ms >= delay - jitter - 0.05 && ms <= delay + jitter + slack ? 0 : 1 }' ||
    { echo "the network latency is not the link's: $linkDelayMs ms -+ $linkJitterMs ms to $linkDelayMs + $linkJitterMs + $networkSlackMs ms"; exit 1; }

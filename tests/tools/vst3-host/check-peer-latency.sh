#!/bin/sh
# Checks that the latency the receiving mixer peer reports ("B1 Latency") is the latency its
# audio really has: the lag compare finds, corrected by the two peers' clock start lines, gives
# when each sent frame played at the receiver. The receive buffer reports the latency it has at
# its target fill: whole blocks of the wait it measured at its start plus its prefill, fixed from
# then on. Audio that came late at the start, or a sender's burst after it, leaves the buffer
# fuller than its target while it plays on (it trims only above twice the target), and the audio
# is that much later: "Buffer Level" shows it, in percent of the target. The reported latency and
# that excess then agree with the measured latency within one block, as each peer processes a
# block at once at the start of its period, so the two block grids stand up to a block apart,
# plus one percent of the target: "Buffer Level" is a smoothed level shown in whole percents.
# The measured latency may also stand above them by networkSlackMs: the level counts the blocks
# that arrived before each of the receiver's blocks, and a sender's block that the threads
# carrying it (the sender's worker, a relay, the receiving server thread) deliver a few
# milliseconds later than the start's did, on a busy machine, misses the receiver's block it
# came just before at the start: the level then shows a block less while the audio's lag stays.
#
# "Network Latency" is half the round trip the receiver measured when the sender connected (from
# its Connect reply to the sender's Ping), or the sender's own where shorter: known, and at
# least the one-way delay CORVEX_LINK_DELAY_MS (ms; 0 by default) that a relay adds to the link,
# and at most networkSlackMs more: the link's own trip (well under a millisecond on loopback or a
# veth pair) and the receiving server thread's answer to the sender's ping, which a busy machine
# may schedule a few milliseconds late.
#
#   check-peer-latency.sh PEER HOST BUNDLE WORK PORT
#
# Between two test hosts, the environment of check-network-pair.sh says where each end runs.
set -u
peer=$1 host=$2 bundle=$3 work=$4 port=$5
block=512 bufferFrames=8192 seconds=6
linkDelayMs=${CORVEX_LINK_DELAY_MS:-0}
networkSlackMs=5
here=$(dirname "$0")
CORVEX_SENDER_PEER=$peer CORVEX_RECEIVER_PEER=$peer \
    CORVEX_RECEIVER_OPTIONS="--rcv-buffer $bufferFrames" \
    sh "$here/check-network-pair.sh" "$host" "$bundle" "$work" "$port" "$seconds" 2 --block $block \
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
line=$(awk -v s="$senderStart" -v r="$receiverStart" -v seconds="$seconds" '
    /^[0-9.]+ s: / && $1 >= s - r + 1 && $1 <= s - r + seconds - 0.5 {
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
        excess = (level - 100) / 100 * target;
        printf "measured latency %.0f frames, reported %.0f frames, the buffer %.0f frames over its target\n",
            measured, reported, excess;
        difference = measured - reported - excess; tolerance = block + target / 100;
        exit difference >= -tolerance && difference <= tolerance + slack * 48 ? 0 : 1 }' ||
    { echo "the reported latency and the buffer's excess differ from the measured latency by more than a block ($block) and a percent of the buffer, or $networkSlackMs ms more above"; exit 1; }
networkMs=$(echo "$line" | sed -n 's/.*, Network Latency \(-\?[0-9.]*\),.*/\1/p')
[ -n "$networkMs" ] || { echo "missing the network latency"; exit 1; }
awk -v ms="$networkMs" -v delay="$linkDelayMs" -v slack="$networkSlackMs" 'BEGIN {
        printf "network latency %.1f ms (round trip %.1f ms), the link adds %d ms each way\n",
            ms, 2 * ms, delay;
        # The status line rounds to a tenth of a millisecond.
        exit ms >= 0 && ms >= delay - 0.05 && ms <= delay + slack ? 0 : 1 }' ||
    { echo "the network latency is not the link's: $linkDelayMs ms to $linkDelayMs + $networkSlackMs ms"; exit 1; }

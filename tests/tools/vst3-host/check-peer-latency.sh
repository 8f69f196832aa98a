#!/bin/sh
# Checks that the latency the receiving mixer peer reports ("B1 Latency") is the latency its
# audio really has: the lag compare finds, corrected by the two peers' clock start lines, gives
# when each sent frame played at the receiver. The two agree within one block: the receive buffer
# reports whole blocks of the wait it measured at its start plus its prefill, and each peer
# processes a block at once at the start of its period, so the two block grids stand up to a
# block apart.
#
#   check-peer-latency.sh PEER HOST BUNDLE WORK PORT
set -u
peer=$1 host=$2 bundle=$3 work=$4 port=$5
block=512
here=$(dirname "$0")
CORVEX_SENDER_PEER=$peer CORVEX_RECEIVER_PEER=$peer \
    sh "$here/check-network-pair.sh" "$host" "$bundle" "$work" "$port" 4 2 --block $block \
    >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
cat "$work.log"
lag=$(sed -n 's/^lag \([0-9]*\) samples.*/\1/p' "$work.log")
senderStart=$(sed -n 's/^clock start //p' "$work/sender.log")
receiverStart=$(sed -n 's/^clock start //p' "$work/receiver.log")
# The reported latency while the audio flows: the line at 2 s.
reportedMs=$(sed -n 's/^2\.0 s: B1 Latency \([0-9.]*\) ms.*/\1/p' "$work/receiver.log")
[ -n "$lag" ] && [ -n "$senderStart" ] && [ -n "$receiverStart" ] && [ -n "$reportedMs" ] ||
    { echo "missing the lag, a clock start or the reported latency"; exit 1; }
awk -v lag="$lag" -v s="$senderStart" -v r="$receiverStart" -v ms="$reportedMs" \
    -v block="$block" 'BEGIN {
        measured = lag - (s - r) * 48000; reported = ms * 48;
        printf "measured latency %.0f frames, reported %.0f frames\n", measured, reported;
        difference = measured - reported; if (difference < 0) difference = -difference;
        exit difference <= block ? 0 : 1 }' ||
    { echo "the reported latency differs from the measured one by more than a block ($block)"; exit 1; }

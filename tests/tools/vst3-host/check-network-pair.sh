#!/bin/sh
# Runs a route between two processes on loopback and checks that the receiver wrote the sent
# audio sample for sample: a receiver with no end of its own, a sender of SECONDS of pink noise to
# 127.0.0.1:PORT, then SIGTERM to the receiver, which must write its file and exit 0; compare
# then finds the lag and needs MIN_SECONDS of identical frames, or, with
# CORVEX_COMPARE_OPTIONS="--max-rms-error E" for a lossy route, an RMS error of at most E over at
# least MIN_SECONDS.
#
#   check-network-pair.sh HOST BUNDLE WORK PORT SECONDS MIN_SECONDS [SENDER OPTION...]
#
# Between two test hosts instead of on loopback: CORVEX_SEND_TO is the receiver's address, and
# CORVEX_IN_SENDER and CORVEX_IN_RECEIVER are the commands that run a process on each host.
set -u
sendTo=${CORVEX_SEND_TO:-127.0.0.1}
inSender=${CORVEX_IN_SENDER:-}
inReceiver=${CORVEX_IN_RECEIVER:-}
compareOptions=${CORVEX_COMPARE_OPTIONS:-}
host=$1 bundle=$2 work=$3 port=$4 seconds=$5 minSeconds=$6
shift 6
mkdir -p "$work"
sox -R -n -r 48000 -b 24 -c 2 "$work/sent.wav" synth "$seconds" pinknoise gain -12 || exit 1
rm -f "$work/received.wav"
# Each process is bounded, so that a hung one cannot hold the suite.
# Drift compensation resamples by design: the exact comparison holds only without it.
$inReceiver timeout 60 "$host" "$bundle" receive "$work/received.wav" --port "$port" --no-drift-comp \
    >"$work/receiver.log" 2>&1 &
receiver=$!
# The sender connects again until the receiver listens: no wait for the receiver is needed.
$inSender timeout 60 "$host" "$bundle" send "$work/sent.wav" --to "$sendTo:$port" "$@" \
    >"$work/sender.log" 2>&1
sent=$?
kill -TERM "$receiver"
wait "$receiver"
received=$?
cat "$work/sender.log" "$work/receiver.log"
[ "$sent" -eq 0 ] || { echo "the sender exited with $sent"; exit 1; }
[ "$received" -eq 0 ] || { echo "the receiver exited with $received after SIGTERM"; exit 1; }
grep -q "stopped by signal 15" "$work/receiver.log" || { echo "the receiver did not stop at SIGTERM"; exit 1; }
# shellcheck disable=SC2086 # the options are words
"$host" compare "$work/sent.wav" "$work/received.wav" --min-seconds "$minSeconds" $compareOptions

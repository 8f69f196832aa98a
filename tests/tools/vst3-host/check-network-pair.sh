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
# CORVEX_SENDER_PEER and CORVEX_RECEIVER_PEER run that end with the mixer peer at that path
# instead of the host and bundle; CORVEX_RECEIVER_OPTIONS are the receiver's further options.
# CORVEX_SEND_PORT is the port the sender connects to when it is not PORT (a relay in front of
# the receiver). CORVEX_PEER_PRIORITY runs both ends' block loops at that real-time priority
# where the machine grants one. CORVEX_TIME_FACTOR (a sanitizer build's, whose peers start and
# run several times slower) lengthens each process's limit and the wait for the receiver to
# listen that many times. CORVEX_DRIFT_COMP=on leaves the receiver's "Drift Comp" on: it then
# resamples what arrives, and the exact comparison at the end no longer holds.
set -u
sendTo=${CORVEX_SEND_TO:-127.0.0.1}
inSender=${CORVEX_IN_SENDER:-}
inReceiver=${CORVEX_IN_RECEIVER:-}
senderPeer=${CORVEX_SENDER_PEER:-}
receiverPeer=${CORVEX_RECEIVER_PEER:-}
receiverOptions=${CORVEX_RECEIVER_OPTIONS:-}
compareOptions=${CORVEX_COMPARE_OPTIONS:-}
priorityOptions=${CORVEX_PEER_PRIORITY:+--realtime-priority $CORVEX_PEER_PRIORITY}
host=$1 bundle=$2 work=$3 port=$4 seconds=$5 minSeconds=$6
shift 6
# On loopback PORT is where the search for a port free at the time begins: a port another
# program listens on would take the sender's audio, and the wait below would take it for the
# receiver's.
if [ -z "$inReceiver" ] && [ -z "${CORVEX_SEND_PORT:-}" ]; then
    port=$(python3 "$(dirname "$0")/../free-ports.py" "$port" 1) || exit 1
fi
sendPort=${CORVEX_SEND_PORT:-$port}
timeFactor=${CORVEX_TIME_FACTOR:-1}
# A sanitizer build's receiver (CORVEX_TIME_FACTOR above 1) has its block loop held up by the
# sanitizer's own work for up to a quarter of a second at times, even alone on a quiet machine:
# more than the peers' default buffer (8192 frames, 171 ms) rides out, so that the buffer
# overflows and restarts and the audio no longer matches for long enough. Its receivers keep
# twice that, unless the test sets a buffer of its own (given later, it wins).
if [ "$timeFactor" -gt 1 ]; then
    receiverOptions="--rcv-buffer 16384 $receiverOptions"
fi
processLimit=$(( (seconds + 30 > 60 ? seconds + 30 : 60) * timeFactor ))
mkdir -p "$work"
sox -R -n -r 48000 -b 24 -c 2 "$work/sent.wav" synth "$seconds" pinknoise gain -12 || exit 1
rm -f "$work/received.wav"
# Each process is bounded, so that a hung one cannot hold the suite.
# Drift compensation resamples by design: the exact comparison holds only without it.
driftOption=--no-drift-comp
[ "${CORVEX_DRIFT_COMP:-off}" = on ] && driftOption=
# shellcheck disable=SC2086 # the options are words
if [ -n "$receiverPeer" ]; then
    $inReceiver timeout "$processLimit" "$receiverPeer" receive "$work/received.wav" --port "$port" \
        $driftOption $receiverOptions $priorityOptions >"$work/receiver.log" 2>&1 &
else
    $inReceiver timeout "$processLimit" "$host" "$bundle" receive "$work/received.wav" --port "$port" \
        $driftOption $receiverOptions $priorityOptions >"$work/receiver.log" 2>&1 &
fi
receiver=$!
# The sender starts once the receiver listens: what a sender plays before its connection is
# never delivered, so a receiver that starts late (a slow start, or the real-time watch's second
# start) would begin its file inside the sent audio, before the lag the compare looks from. The
# wait is bounded (30 s in tenths, times the time factor).
tries=0
until $inReceiver ss -Hltn "sport = :$port" | grep -q .; do
    kill -0 "$receiver" 2>/dev/null || { cat "$work/receiver.log"; echo "the receiver exited before it listened"; exit 1; }
    tries=$((tries + 1))
    [ "$tries" -le $((300 * timeFactor)) ] || { kill -TERM "$receiver"; echo "the receiver does not listen on port $port"; exit 1; }
    sleep 0.1
done
if [ -n "$senderPeer" ]; then
    $inSender timeout "$processLimit" "$senderPeer" send "$work/sent.wav" --to "$sendTo:$sendPort" "$@" \
        $priorityOptions >"$work/sender.log" 2>&1
else
    $inSender timeout "$processLimit" "$host" "$bundle" send "$work/sent.wav" --to "$sendTo:$sendPort" "$@" \
        $priorityOptions >"$work/sender.log" 2>&1
fi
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

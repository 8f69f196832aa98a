#!/usr/bin/env bash
# The delay line between the two test hosts does what its options say, on real packets: a TCP
# connection from A to B takes the two delays (40 ms there, 10 ms back) to open; a bulk sender's
# data arrives at no more than the bottleneck's rate (100 kB/s) while it holds, the queue dropping
# what overfills it, and far faster once the rate is lifted (from the line's sixteenth second);
# the line counts the one connection; and the hosts leave nothing running. The line's clock runs
# from its start: where a busy machine started the sender too late for a second of the held rate
# before the lift, the test says so and judges the rest, not the held rate or the queue's drops.
#
#   delay-line-test.sh LINE WORK PORT
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"

line=$1 work=$2 port=$3
timeFactor=${CORVEX_TIME_FACTOR:-1}
readonly rateBytesPerSecond=100000 liftSeconds=16

trap corvex_two_hosts_down EXIT
mkdir -p "$work"
corvex_two_hosts_up_through "$work/line.log" "$line" --seconds $(( 60 * timeFactor )) \
    --delay 40,10 --rate "$rateBytesPerSecond" --rate "0@$liftSeconds" --queue-ms 200
# The line's clock began when it was ready, before the hosts' addresses were set: this one runs
# up to a few tenths of a second behind it, which the receiver's windows leave room for.
lineStart=$(date +%s.%N)

# The receiver notes when each read's bytes came; at the end it prints the rate over two windows
# of the line's time: while the bottleneck holds (from half a second after the first byte, past
# the slow start, whenever a loaded machine let the sender start) and after it is lifted.
readonly receiver='
import socket, sys, time
address, port, lineStart, lift = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
listener = socket.create_server((address, port))
listener.settimeout(20)
connection, _ = listener.accept()
connection.settimeout(20)
arrivals = []
while True:
    data = connection.recv(1 << 16)
    if not data:
        break
    arrivals.append((time.time() - lineStart, len(data)))
def rate(start, end):
    if end - start < 1.0:
        return -1
    return sum(size for at, size in arrivals if start <= at < end) / (end - start)
heldFrom = arrivals[0][0] + 0.5 if arrivals else 0
heldTo = min(heldFrom + 2.0, lift - 0.6)
held = rate(heldFrom, heldTo) if arrivals else -1
print("held rate over %.1f s" % (heldTo - heldFrom))
print("first byte at %.1f s" % (arrivals[0][0] if arrivals else -1))
print("held %.0f bytes/s, lifted %.0f bytes/s" % (held, rate(lift + 0.5, lift + 4.0)))
'
# The sender times its connection's opening, then sends without a pause until the line's
# lifted rate has run for four seconds (TCP takes a while to recover from the held rate's drops).
readonly sender='
import socket, sys, time
address, port, lineStart, lift = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
began = time.monotonic()
connection = socket.create_connection((address, port), timeout=5)
print("connected in %.1f ms" % ((time.monotonic() - began) * 1000))
print("connected at %.1f s" % (time.time() - lineStart))
chunk = bytes(1 << 14)
while time.time() - lineStart < lift + 4.2:
    connection.sendall(chunk)
connection.close()
'
corvex_in_b timeout $(( 30 * timeFactor )) python3 -c "$receiver" "$CORVEX_ADDRESS_B" "$port" \
    "$lineStart" "$liftSeconds" > "$work/receiver.log" 2>&1 &
receiverPid=$!
# The sender connects once the receiver listens: an attempt refused before would be a connection
# opened too, for the line.
tries=0
until corvex_in_b ss -Hltn "sport = :$port" | grep -q .; do
    tries=$(( tries + 1 ))
    [ "$tries" -le $(( 300 * timeFactor )) ] || { cat "$work/receiver.log"; echo "FAILED: no receiver"; exit 1; }
    sleep 0.1
done
corvex_in_a timeout $(( 30 * timeFactor )) python3 -c "$sender" "$CORVEX_ADDRESS_B" "$port" \
    "$lineStart" "$liftSeconds" > "$work/sender.log" 2>&1 ||
    { cat "$work/sender.log"; echo "FAILED: the sender"; exit 1; }
wait "$receiverPid" || { cat "$work/receiver.log"; echo "FAILED: the receiver"; exit 1; }
kill -TERM "$CORVEX_LINE_PID"
wait "$CORVEX_LINE_PID"
cat "$work/sender.log" "$work/receiver.log" "$work/line.log"

failures=0
fail()
{
    echo "FAILED: $*"
    failures=$(( failures + 1 ))
}
# The connection opens in one round trip (and a busy machine's scheduling of the sender).
connectMs=$(sed -n 's/^connected in \([0-9.]*\) ms$/\1/p' "$work/sender.log")
awk -v ms="$connectMs" 'BEGIN { exit ms >= 50 && ms < 150 ? 0 : 1 }' ||
    fail "the connection opened in $connectMs ms, not in the 50 ms of the two delays"
# The rate counts whole IP packets, the receiver only their payload; but it notes a read's time
# when a busy machine lets it read, which moves bytes across a window's ends: a tenth more of the
# rate over two seconds of it allows for a read 0.2 s late, more over a shorter window (a sender
# that a busy machine started late). -1: the sender started too late for a
# second of the held rate (a busy machine held up the hosts' set-up, the receiver's or the
# sender's start past the line's clock): neither the held rate nor the queue's drops mean
# anything then, and they are not judged.
held=$(sed -n 's/^held \(-\?[0-9]*\) bytes.*/\1/p' "$work/receiver.log")
lifted=$(sed -n 's/.*lifted \(-\?[0-9]*\) bytes.*/\1/p' "$work/receiver.log")
connectedAt=$(sed -n 's/^connected at \(.*\) s$/\1/p' "$work/sender.log")
if awk -v at="$connectedAt" -v lift="$liftSeconds" 'BEGIN { exit !(at > lift - 2.1) }'; then
    echo "the sender connected at $connectedAt s of the line's clock, too late for a second of" \
        "the held rate before the lift at $liftSeconds s: the held rate and the queue's drops" \
        "are not judged"
else
    window=$(sed -n 's/^held rate over \([0-9.]*\) s$/\1/p' "$work/receiver.log")
    most=$(awk -v r="$rateBytesPerSecond" -v w="$window" 'BEGIN { printf "%d", r * (1 + 0.2 / w) }')
    [ -n "$held" ] && [ "$held" -le "$most" ] &&
        [ "$held" -ge $(( rateBytesPerSecond / 2 )) ] ||
        fail "$held bytes/s arrived through a bottleneck of $rateBytesPerSecond"
    grep -Eq "^a->b: .* dropped [1-9][0-9]* at the full queue" "$work/line.log" ||
        fail "a sender faster than the bottleneck overfilled no queue"
fi
if awk -v at="$connectedAt" -v lift="$liftSeconds" 'BEGIN { exit !(at > lift) }'; then
    echo "the sender connected after the lift: the lifted rate is not judged"
else
    [ -n "$lifted" ] && [ "$lifted" -ge $(( 5 * rateBytesPerSecond )) ] ||
        fail "only $lifted bytes/s arrived once the bottleneck was lifted"
fi
grep -q "^a->b: 1 connections opened" "$work/line.log" ||
    fail "the line did not count the one connection"

trap - EXIT
corvex_two_hosts_down_checked || failures=$(( failures + 1 ))
[ "$failures" -eq 0 ] || exit 1
echo "the delay line delays, holds to its rate, drops at its queue and lifts the rate on time"

#!/usr/bin/env bash
# What a sender tells of its clock: the mixer peer's send filter names its clock and process in
# its Connect ("clock", "process") and reads its clock into its Ping ("clockTime") only for a
# receiver on its own machine. A recording relay in host B stands before the receiving mixer
# peer there and notes, for each connection, whether the sender's bytes carry those entries: a
# sender in host A, dialling B's address, sends none of them; a sender in host B, dialling the
# same address (one of its own machine's), sends all three, which shows that the relay sees them
# where they are sent.
#
#   clock-fields-between-hosts-test.sh PEER WORK PORT
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"

peer=$1 work=$2 port=$3
relayPort=$(( port + 1 ))
timeFactor=${CORVEX_TIME_FACTOR:-1}

# The receiver and the relay run in host B until the hosts go: corvex_two_hosts_down ends them
# there, with whatever they started ("ip netns exec" and "timeout" stand between this shell and
# the programs, and a kill of those would not reach the programs).
trap corvex_two_hosts_down EXIT
corvex_two_hosts_up
mkdir -p "$work"
rm -f "$work/relay.log"

# Forwards each connection to the receiver and writes one line per connection once the
# connection ends: "connection from ADDRESS: clock yes|no, process yes|no, clockTime yes|no",
# by the entries' names in what the sender sent (the protocol's records name their entries).
readonly relay='
import socket, sys, threading
listen, listenPort, target, targetPort, log = sys.argv[1:6]
listener = socket.create_server((listen, int(listenPort)))
lock = threading.Lock()

def pump(source, sink, seen):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            if seen is not None and len(seen) < (1 << 20):
                seen.extend(data)
            sink.sendall(data)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

def serve(connection, address):
    upstream = socket.create_connection((target, int(targetPort)), timeout=10)
    upstream.settimeout(None)
    seen = bytearray()
    back = threading.Thread(target=pump, args=(upstream, connection, None))
    back.start()
    pump(connection, upstream, seen)
    back.join()
    found = ", ".join("%s %s" % (name.decode(), "yes" if name in seen else "no")
                      for name in (b"clock", b"process", b"clockTime"))
    with lock, open(log, "a") as out:
        out.write("connection from %s: %s\n" % (address[0], found))

while True:
    connection, address = listener.accept()
    threading.Thread(target=serve, args=(connection, address), daemon=True).start()
'

sox -R -n -r 48000 -b 24 -c 2 "$work/sent.wav" synth 2 pinknoise gain -12
corvex_in_b timeout $(( 90 * timeFactor )) "$peer" receive "$work/received.wav" --port "$port" \
    > "$work/receiver.log" 2>&1 &
receiverPid=$!
corvex_in_b timeout $(( 90 * timeFactor )) python3 -c "$relay" "$CORVEX_ADDRESS_B" "$relayPort" \
    127.0.0.1 "$port" "$work/relay.log" > "$work/relay.out" 2>&1 &
relayPid=$!
for listened in "$port" "$relayPort"; do
    tries=0
    until corvex_in_b ss -Hltn "sport = :$listened" | grep -q .; do
        kill -0 "$receiverPid" 2> /dev/null && kill -0 "$relayPid" 2> /dev/null ||
            { cat "$work/receiver.log" "$work/relay.out"; echo "FAILED: nothing listens on $listened"; exit 1; }
        tries=$(( tries + 1 ))
        [ "$tries" -le $(( 300 * timeFactor )) ] || { echo "FAILED: nothing listens on $listened"; exit 1; }
        sleep 0.1
    done
done

# Each sender in turn; the relay writes its line when the sender's connection ends.
expectLines=0
for side in a b; do
    "corvex_in_$side" timeout $(( 60 * timeFactor )) "$peer" send "$work/sent.wav" \
        --to "$CORVEX_ADDRESS_B:$relayPort" > "$work/sender-$side.log" 2>&1 ||
        { cat "$work/sender-$side.log"; echo "FAILED: the sender in host $side"; exit 1; }
    expectLines=$(( expectLines + 1 ))
    tries=0
    until [ "$(cat "$work/relay.log" 2> /dev/null | wc -l)" -ge "$expectLines" ]; do
        tries=$(( tries + 1 ))
        [ "$tries" -le $(( 100 * timeFactor )) ] ||
            { cat "$work/relay.out"; echo "FAILED: the relay saw no connection from host $side"; exit 1; }
        sleep 0.1
    done
done
cat "$work/relay.log"
fromA=$(grep "^connection from $CORVEX_ADDRESS_A:" "$work/relay.log" || true)
fromB=$(grep "^connection from $CORVEX_ADDRESS_B:" "$work/relay.log" || true)
[ -n "$fromA" ] && [ -n "$fromB" ] || { echo "FAILED: a connection from each host expected"; exit 1; }
if echo "$fromA" | grep -q "yes"; then
    echo "FAILED: the sender on another host was told this machine's clock: $fromA"
    exit 1
fi
if echo "$fromB" | grep -q "no"; then
    echo "FAILED: the sender on the receiver's machine did not name its clock: $fromB"
    exit 1
fi
echo "no clock fields to a receiver on another host; all three to one on the sender's machine"

#!/bin/sh
# What the mixer peer's status lines (what a user sees of the bus) say of a route that cannot
# come about or of a name too long, on loopback:
#   - a sender to a host name that does not resolve shows "[HOST NOT FOUND]";
#   - a receiver whose port another program holds shows "[PORT IN USE]";
#   - a sender's nickname of 300 bytes reaches the receiver cut to 254 (127 two-byte characters),
#     instead of leaving it "[NOT CONNECTED]" while the audio plays.
#
#   check-route-faults.sh PEER WORK
set -u
peer=$1 work=$2
here=$(dirname "$0")
timeFactor=${CORVEX_TIME_FACTOR:-1}
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "$1"; exit 1; }
# A name with an empty label: the resolver refuses it without asking a name server.
unresolvable=no..such..host

python3 - "$work/in.wav" <<'PY' || fail "could not write the input"
import math, struct, sys, wave
out = wave.open(sys.argv[1], "wb")
out.setnchannels(2)
out.setsampwidth(2)
out.setframerate(48000)
out.writeframes(b"".join(struct.pack("<hh", int(8000 * math.sin(i * 0.05)),
                                     int(8000 * math.sin(i * 0.07))) for i in range(48000 * 3)))
out.close()
PY

port=$(python3 "$here/../free-ports.py" 21000 1) || fail "no free port"

# A host that is not found.
timeout $((30 * timeFactor)) "$peer" send "$work/in.wav" --to "$unresolvable:$port" --seconds 2 \
    > "$work/unresolvable.log" 2>&1
grep -q '^[0-9.]* s: .*Sending To "\[HOST NOT FOUND\]"' "$work/unresolvable.log" ||
    { cat "$work/unresolvable.log"; fail "the sender did not say the host was not found"; }

# A port another program listens on, held for the receiver's whole run.
python3 - "$port" "$work/holder.ready" $((20 * timeFactor)) <<'PY' &
import socket, sys, time
holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
holder.bind(("127.0.0.1", int(sys.argv[1])))
holder.listen(1)
open(sys.argv[2], "w").close()
time.sleep(float(sys.argv[3]))
PY
holder=$!
waited=0
while [ ! -e "$work/holder.ready" ] && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
timeout $((30 * timeFactor)) "$peer" receive "$work/held.wav" --port "$port" --seconds 2 \
    > "$work/held.log" 2>&1
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
grep -q '^[0-9.]* s: .*Receiving From "\[PORT IN USE\]"' "$work/held.log" ||
    { cat "$work/held.log"; fail "the receiver did not say its port was in use"; }

# A nickname of 300 bytes.
port=$(python3 "$here/../free-ports.py" 21000 1) || fail "no free port"
long=$(python3 -c 'print("\u00e9" * 150, end="")')
shown=$(python3 -c 'print("\u00e9" * 127, end="")')
timeout $((30 * timeFactor)) "$peer" receive "$work/long.wav" --port "$port" --seconds 4 \
    > "$work/long-receiver.log" 2>&1 &
receiver=$!
sleep 0.5
timeout $((30 * timeFactor)) "$peer" send "$work/in.wav" --to "127.0.0.1:$port" --seconds 3 \
    --nickname "$long" > "$work/long-sender.log" 2>&1
wait "$receiver"
grep -q "^[0-9.]* s: .*Receiving From \"$shown\"" "$work/long-receiver.log" ||
    { cat "$work/long-receiver.log"; fail "the receiver did not show the nickname cut to 254 bytes"; }
echo "host not found, port in use and a long nickname are told as they are"

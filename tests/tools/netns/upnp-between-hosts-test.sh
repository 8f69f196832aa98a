#!/usr/bin/env bash
# A receiver with "uPnP Redirect" on, in host B behind the pretend gateway of B's network, and a
# sender in host A. With a router's gateway (mode normal) the receiver maps its port: the gateway's
# table holds the mapping while the receiver runs and loses it when the receiver ends (the
# plug-in removed). A gateway that answers garbage, too slowly or not at all maps nothing, and the
# receiver gives up on it within the times the port mapping states. Either way the sender's audio
# then reaches the receiver sample for sample. A peer that prints the receive filter's readings
# ("uPnP Status", "External IP") is also held to what they show: "Success" and the gateway's
# external address, or "Error" and no address.
#
#   upnp-between-hosts-test.sh MODE WORK PORT COMPARER PEER...
#
# MODE is the gateway's (normal, garbage, slow, silent); COMPARER is the offline host, whose
# compare command checks the received file; PEER... starts one end of a route, followed by
# "send ..." or "receive ..." (the offline host with its bundle, or the mixer peer).
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"
source "$here/fake-upnp-gateway.sh"

readonly mode=$1 work=$2 port=$3 comparer=$4
shift 4
readonly peer=("$@")
readonly external=52.10.20.30
readonly seconds=5
# How long the receiver may take to give up on the gateway, as the port mapping states it: a
# search unanswered, 8 s; answered in 2 s and then a description never sent, 2 s and the library's
# 5 s timeout; answered and then garbage, 2 s. Its readings must have settled 3 s later by its own
# clock (a status line a second, and the worker's turn); it must listen 30 s later than stated
# after its process was started: its start takes 1 to 3 s on an idle two-core machine, and the
# receiver listened up to 10 s later than stated on a busy one.
case "$mode" in
    normal | garbage) readonly upnp_stated_s=2 ;;
    slow) readonly upnp_stated_s=$(( 2 + 5 )) ;;
    silent) readonly upnp_stated_s=8 ;;
    *) corvex_gateway_fail "unknown gateway mode '$mode'" ;;
esac
readonly settled_limit_s=$(( upnp_stated_s + 3 ))
readonly listening_limit_s=$(( upnp_stated_s + 30 ))

for tool in upnpc sox ss; do
    command -v "$tool" > /dev/null || corvex_two_hosts_skip "no '$tool' command"
done

receiver=
corvex_gateway_test_cleanup()
{
    [ -z "$receiver" ] || kill "$receiver" 2> /dev/null || true
}
corvex_gateway_hosts_up

fail()
{
    corvex_gateway_fail "$1"
}

# The gateway's table, as the gateway client in B lists it.
gateway_table()
{
    timeout 15 ip netns exec "$CORVEX_NS_B" upnpc -u "$CORVEX_GATEWAY_URL" -l 2>&1 || true
}

# Waits until the receiver listens on its port, at most limit seconds after it started; its
# server starts only once the mapping was made or given up. Polled: nothing else tells.
wait_for_listening()
{
    local limit=$1
    while [ -z "$(ip netns exec "$CORVEX_NS_B" ss -Hltn "sport = :$port")" ]; do
        [ $(( SECONDS - receiver_started )) -le "$limit" ] ||
            fail "the receiver did not listen within $limit s with a $mode gateway"
        kill -0 "$receiver" 2> /dev/null ||
            fail "the receiver ended early: $(cat "$work/receiver.log")"
        sleep 0.1
    done
    echo "the receiver listened $(( SECONDS - receiver_started )) s after it started"
}

# The receive filter's UPnP reading as status lines show it, when the peer prints them: the
# first line with a settled status must show the expected one, within the limit.
check_upnp_readings()
{
    local expected=$1
    grep -q "uPnP Status" "$work/receiver.log" || {
        echo "the peer prints no \"uPnP Status\": the gateway's log alone is checked"
        return 0
    }
    local settled
    settled="$(grep -m1 -E 'uPnP Status [23] ' "$work/receiver.log")" ||
        fail "no settled \"uPnP Status\" in the receiver's status lines"
    echo "first settled reading: $settled"
    [[ "$settled" == *"$expected"* ]] || fail "the receiver shows no '$expected'"
    local at="${settled%% s:*}"
    [ "${at%.*}" -le "$settled_limit_s" ] ||
        fail "the status settled at $at s, after $settled_limit_s s"
    if grep -q 'uPnP Status 2 ' "$work/receiver.log" && [ "$mode" != normal ]; then
        fail "the receiver showed \"Success\" with a $mode gateway"
    fi
}

mkdir -p "$work"
rm -f "$work/received.wav"
sox -R -n -r 48000 -b 24 -c 2 "$work/sent.wav" synth "$seconds" pinknoise gain -12
corvex_gateway_start "$CORVEX_NS_B" "$CORVEX_ADDRESS_B" "$mode" --external "$external" --delay 30

receiver_started=$SECONDS
ip netns exec "$CORVEX_NS_B" timeout 80 "${peer[@]}" receive "$work/received.wav" --port "$port" \
    --upnp --no-drift-comp > "$work/receiver.log" 2>&1 &
receiver=$!
if [ "$mode" = normal ]; then
    mapped="^AddPortMapping TCP $port -> $CORVEX_ADDRESS_B:$port \"VX Corvex\" lease 3600\$"
    corvex_gateway_expect "$mapped" "$listening_limit_s"
    wait_for_listening "$listening_limit_s"
    table="$(gateway_table)"
    echo "$table"
    grep -qF "TCP $port->$CORVEX_ADDRESS_B:$port 'VX Corvex'" <<< "$table" ||
        fail "the gateway's table holds no mapping of port $port to $CORVEX_ADDRESS_B"
else
    wait_for_listening "$listening_limit_s"
fi

# The audio path, once the receiver listens.
ip netns exec "$CORVEX_NS_A" timeout 30 "${peer[@]}" send "$work/sent.wav" \
    --to "$CORVEX_ADDRESS_B:$port" > "$work/sender.log" 2>&1 || {
    cat "$work/sender.log"
    fail "the sender failed"
}
kill -TERM "$receiver"
received=0
wait "$receiver" || received=$?
receiver=
cat "$work/sender.log" "$work/receiver.log"
[ "$received" -eq 0 ] || fail "the receiver exited with $received after SIGTERM"
grep -q "stopped by signal 15" "$work/receiver.log" || fail "the receiver did not stop at SIGTERM"

if [ "$mode" = normal ]; then
    check_upnp_readings "uPnP Status 2 \"Success\", External IP \"$external\""
    # The plug-in removed as the receiver ended: its mapping is gone from the gateway.
    corvex_gateway_expect "^DeletePortMapping TCP $port\$"
    table="$(gateway_table)"
    if grep -qF "TCP $port->" <<< "$table"; then
        fail "the gateway's table still holds port $port after the receiver ended:"$'\n'"$table"
    fi
else
    check_upnp_readings "uPnP Status 3 \"Error\", External IP \"\""
fi
corvex_gateway_stop
if [ "$mode" != normal ] && grep -qE "^(AddPortMapping|DeletePortMapping)" <<< "$CORVEX_GATEWAY_LOG"
then
    fail "a mapping was asked of a $mode gateway"
fi

# Every sounding frame of the received file (silent for as long as the receiver waited for the
# gateway) is the sent audio at its place, none played twice, and nearly all of it arrived: a
# loaded machine may still drop a block, which plays as silence.
"$comparer" compare "$work/sent.wav" "$work/received.wav" --stretches > "$work/stretches.txt" || {
    cat "$work/stretches.txt"
    fail "the received file holds sound that is not the sent audio at its place"
}
cat "$work/stretches.txt"
sounding=$(awk '$1 == "segment" { total += $3 } END { print total + 0 }' "$work/stretches.txt")
[ "$sounding" -ge $(( (seconds - 1) * 48000 )) ] ||
    fail "only $sounding frames of the sent audio arrived"
echo "$mode gateway: the receiver's mapping and its audio from the other host as expected"

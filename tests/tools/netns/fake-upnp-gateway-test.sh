#!/usr/bin/env bash
# The pretend gateway is found and used the way a home router is: the gateway client in host A
# finds it in host B, on the same link, by a real SSDP search, reads the external address, maps
# a port, lists and deletes the mapping, and the gateway's log shows each action; a router's
# refusals come back as its error codes; and in each misbehaving mode the client gives up
# within a bounded time. Reported as skipped where namespaces or the client are missing.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"
source "$here/fake-upnp-gateway.sh"

command -v upnpc > /dev/null || corvex_two_hosts_skip "no gateway client 'upnpc' (package miniupnpc)"

readonly external=52.10.20.30
readonly port=18010
readonly conflict_port=18020
# Longest a client run may take: the search waits 2 s for each of its four device types.
readonly client_limit_s=15

corvex_gateway_hosts_up

fail()
{
    corvex_gateway_fail "$1"
}

# Starts the gateway in B in the given mode.
start_gateway()
{
    corvex_gateway_start "$CORVEX_NS_B" "$CORVEX_ADDRESS_B" "$1" --external "$external" --delay 30
    gateway_url="$CORVEX_GATEWAY_URL"
}

stop_gateway()
{
    corvex_gateway_stop
}

# Reads the gateway's log lines, as they come, until one matches the pattern (extended regex).
expect_log()
{
    corvex_gateway_expect "$1"
}

# Runs the client in the given namespace, bounded; its output in client_output, its status in
# client_status. A client that had to be stopped, or crashed, fails the test.
run_client()
{
    local namespace="$1"
    shift
    local started=$SECONDS
    client_status=0
    client_output="$(timeout "$client_limit_s" ip netns exec "$namespace" upnpc "$@" 2>&1)" ||
        client_status=$?
    echo "upnpc $* -> status $client_status after $(( SECONDS - started )) s"
    [ "$client_status" -ne 124 ] || fail "upnpc $* still running after $client_limit_s s"
    [ "$client_status" -lt 128 ] || fail "upnpc $* died of a signal: $client_output"
}

expect_output()
{
    grep -qF -- "$1" <<< "$client_output" || fail "upnpc printed no '$1':"$'\n'"$client_output"
}

# Which searches are answered, with how many replies: each reply names the target searched for
# (all three for ssdp:all) and the gateway's description.
readonly search='
import socket, sys
for target in sys.argv[1:]:
    search = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    search.settimeout(1)
    search.sendto(("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
                   "MAN: \"ssdp:discover\"\r\nMX: 1\r\nST: " + target + "\r\n\r\n").encode(),
                  ("239.255.255.250", 1900))
    replies = []
    try:
        while True:
            replies.append(search.recv(2048).decode())
    except socket.timeout:
        pass
    sts = sorted(line[4:] for reply in replies for line in reply.split("\r\n") if line.startswith("ST: "))
    locations = {line[10:] for reply in replies for line in reply.split("\r\n")
                 if line.startswith("LOCATION: ")}
    print(target, len(replies), ",".join(sts), ",".join(sorted(locations)))
'
expect_searches()
{
    local igd=urn:schemas-upnp-org:device:InternetGatewayDevice:1
    local wanip=urn:schemas-upnp-org:service:WANIPConnection:1
    local other=urn:schemas-upnp-org:device:MediaServer:1
    local answers
    answers="$(ip netns exec "$CORVEX_NS_A" python3 -c "$search" ssdp:all upnp:rootdevice "$igd" \
        "$wanip" "$other")"
    echo "$answers"
    local expected="ssdp:all 3 upnp:rootdevice,$igd,$wanip $gateway_url
upnp:rootdevice 1 upnp:rootdevice $gateway_url
$igd 1 $igd $gateway_url
$wanip 1 $wanip $gateway_url
$other 0  "
    [ "$answers" = "$expected" ] || fail "SSDP answers differ; expected:"$'\n'"$expected"
}

# The main path, through the real search.
start_gateway normal
expect_searches
run_client "$CORVEX_NS_A" -s
[ "$client_status" -eq 0 ] || fail "upnpc -s: $client_output"
expect_output "Found valid IGD : http://$CORVEX_ADDRESS_B:"
expect_output "ExternalIPAddress = $external"
expect_log "^SSDP M-SEARCH urn:schemas-upnp-org:device:InternetGatewayDevice:1 from $CORVEX_ADDRESS_A answered 1\$"
expect_log "^GetExternalIPAddress $external\$"

run_client "$CORVEX_NS_A" -a "$CORVEX_ADDRESS_A" "$port" "$port" TCP
[ "$client_status" -eq 0 ] || fail "upnpc -a: $client_output"
expect_output "external $external:$port TCP is redirected to internal $CORVEX_ADDRESS_A:$port"
expect_log "^AddPortMapping TCP $port -> $CORVEX_ADDRESS_A:$port \"libminiupnpc\" lease 0\$"

run_client "$CORVEX_NS_A" -l
expect_output "TCP $port->$CORVEX_ADDRESS_A:$port"
expect_log "^GetGenericPortMappingEntry 1 error 713 SpecifiedArrayIndexInvalid\$"

run_client "$CORVEX_NS_A" -d "$port" TCP
[ "$client_status" -eq 0 ] || fail "upnpc -d: $client_output"
expect_log "^DeletePortMapping TCP $port\$"

# A router's refusals, asked of the gateway's address directly (no search): a mapping that is
# no longer there, one for another host, and one already held by another host.
run_client "$CORVEX_NS_A" -u "$gateway_url" -d "$port" TCP
expect_output "failed with code : 714"
expect_log "^DeletePortMapping TCP $port error 714 NoSuchEntryInArray\$"
run_client "$CORVEX_NS_A" -u "$gateway_url" -a "$CORVEX_ADDRESS_B" "$port" "$port" TCP
expect_log "^AddPortMapping TCP $port -> $CORVEX_ADDRESS_B:$port .* error 606 Action not authorized\$"
run_client "$CORVEX_NS_A" -u "$gateway_url" -a "$CORVEX_ADDRESS_A" "$conflict_port" "$conflict_port" UDP
expect_log "^AddPortMapping UDP $conflict_port -> $CORVEX_ADDRESS_A:$conflict_port .* lease 0\$"
run_client "$CORVEX_NS_B" -u "$gateway_url" -a "$CORVEX_ADDRESS_B" "$conflict_port" "$conflict_port" UDP
expect_log "^AddPortMapping UDP $conflict_port -> $CORVEX_ADDRESS_B:$conflict_port .* error 718 ConflictInMappingEntry\$"
stop_gateway

# Each misbehaving gateway: the client finds no usable gateway, and says so in bounded time.
for mode in silent garbage slow; do
    start_gateway "$mode"
    run_client "$CORVEX_NS_A" -s
    [ "$client_status" -ne 0 ] || fail "upnpc -s succeeded against a $mode gateway"
    if grep -qF "ExternalIPAddress = $external" <<< "$client_output"; then
        fail "upnpc -s read the external address from a $mode gateway"
    fi
    case "$mode" in
        silent)
            expect_output "No IGD UPnP Device found"
            expect_log "^SSDP M-SEARCH .* from $CORVEX_ADDRESS_A unanswered\$"
            ;;
        garbage) expect_log "^GetStatusInfo garbage\$" ;;
        slow) expect_log "^GET /rootDesc.xml\$" ;;
    esac
    stop_gateway
done

ns_a="$CORVEX_NS_A"
corvex_gateway_cleanup
trap - EXIT
if ip netns list | grep -q "^$ns_a\b"; then
    fail "namespace $ns_a left behind"
fi
echo "gateway in $CORVEX_ADDRESS_B found from $CORVEX_ADDRESS_A, mapped and unmapped; misbehaving gateways refused in bounded time"

#!/usr/bin/env bash
# The two test hosts reach each other: a TCP connection from A to B's address carries a line both
# ways, and both namespaces are gone afterwards, with a program still running in one of them
# behind the commands that started it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/two-hosts.sh"

# A host left by a run killed before its clean-up: its process is gone, and the next set-up
# removes it.
true &
deadOwner=$!
wait "$deadOwner"
staleHost="corvex-b-$deadOwner"
ip netns add "$staleHost" 2> /dev/null || true

trap 'corvex_two_hosts_down; ip netns del "$staleHost" 2> /dev/null || true' EXIT
corvex_two_hosts_up
if ip netns list | grep -q "^$staleHost\b"; then
    echo "the host $staleHost of a run that is gone was left behind" >&2
    exit 1
fi

readonly port=17901
readonly server='
import socket, sys
listener = socket.create_server((sys.argv[1], int(sys.argv[2])))
listener.settimeout(10)
connection, _ = listener.accept()
connection.settimeout(10)
line = connection.makefile().readline()
connection.sendall(("echo " + line).encode())
'
readonly client='
import socket, sys, time
deadline = time.monotonic() + 10
while True:
    try:
        connection = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=2)
        break
    except OSError:
        if time.monotonic() > deadline:
            raise
        time.sleep(0.05)
connection.sendall(b"hello\n")
print(connection.makefile().readline().strip())
'
corvex_in_b python3 -c "$server" "$CORVEX_ADDRESS_B" "$port" &
server_pid=$!
answer="$(corvex_in_a python3 -c "$client" "$CORVEX_ADDRESS_B" "$port")"
wait "$server_pid"
[ "$answer" = "echo hello" ] || { echo "A got '$answer' from B" >&2; exit 1; }

# A program a test leaves running in a host, as a peer without an end of its own is left when
# the test fails: a subshell, "ip netns exec" and "timeout" stand between it and this shell.
corvex_in_b timeout 600 sleep 600 &
tries=0
until [ -n "$(ip netns pids "$CORVEX_NS_B")" ]; do
    tries=$(( tries + 1 ))
    [ "$tries" -le 100 ] || { echo "the program in host B did not start" >&2; exit 1; }
    sleep 0.05
done

ns_a="$CORVEX_NS_A"
trap - EXIT
corvex_two_hosts_down_checked
ip netns del "$staleHost" 2> /dev/null || true
if ip netns list | grep -q "^$ns_a\b"; then
    echo "namespace $ns_a left behind" >&2
    exit 1
fi
echo "two hosts $CORVEX_ADDRESS_A and $CORVEX_ADDRESS_B: connected and removed"

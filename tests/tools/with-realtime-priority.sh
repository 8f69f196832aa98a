#!/bin/sh
# Runs a command at a real-time priority where the machine grants one, as a sound card's callback
# thread runs in a host: a test whose own loop stands for that thread runs under it, and on a
# busy machine a loop that the scheduler keeps waiting for longer than a receive buffer holds
# plays late or counts dropouts that the product did not make. Where the priority is refused (no
# root, no real-time budget) the command runs at the ordinary one and a line on standard error
# says so. The command replaces this script, so its process id is the one the caller started.
# (The network test peers take the priority for their block loop alone, with
# --realtime-priority, so that one still setting up never holds up the loops beside it.)
#
#   with-realtime-priority.sh COMMAND [ARGUMENT...]
#
# First-in-first-out at a low real-time priority: above every ordinary thread, below the
# product's own time-critical threads (its audio workers, the sender's and the server's threads),
# which set their level themselves. Threads the command starts at no level of their own inherit
# it.
realTimePriority=10
if chrt -f "$realTimePriority" true 2> /dev/null; then
    exec chrt -f "$realTimePriority" "$@"
fi
echo "(no real-time priority here: $1 runs at the ordinary one)" >&2
exec "$@"

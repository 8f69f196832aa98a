#!/bin/sh
# The load tool: the command's exit status comes back (a signal as 128 + its number, a command
# that cannot start as 127), the busy threads spin while the command runs, and a tool killed
# mid-run takes its command with it, so that nothing is left running after a test's timeout.
#
#   with-busy-threads-test.sh TOOL
set -u
tool=$1
fail() { echo "FAILED: $1"; exit 1; }

"$tool" --threads 2 sh -c 'exit 7'
[ $? -eq 7 ] || fail "the command's status 7 did not come back"
"$tool" --threads 1 sh -c 'kill -TERM $$'
[ $? -eq 143 ] || fail "a command ended by SIGTERM did not come back as 143"
"$tool" --threads 1 /nonexistent/command 2>/dev/null
[ $? -eq 127 ] || fail "a command that cannot start did not come back as 127"
"$tool" --threads -1 true 2>/dev/null && fail "a negative count of threads was taken"

# Inside the command: the tool's process holds the 3 busy threads beside its main thread, and
# its CPU time grows (user ticks, field 14 of /proc/PID/stat) while the command only waits. The
# tool starts its threads after the command, so the command may look before the last has begun
# (a sanitizer build's thread start is slow): it looks again for up to 10 s.
"$tool" --threads 3 sh -c '
    for try in $(seq 1 200); do
        tasks=$(ls /proc/$PPID/task | wc -l)
        [ "$tasks" -ge 4 ] && break
        sleep 0.05
    done
    [ "$tasks" -ge 4 ] || { echo "the tool runs $tasks threads, not 4"; exit 1; }
    first=$(cut -d" " -f14 /proc/$PPID/stat)
    for try in $(seq 1 200); do
        [ "$(cut -d" " -f14 /proc/$PPID/stat)" -gt "$first" ] && exit 0
        sleep 0.05
    done
    echo "the busy threads used no CPU time"; exit 1' || fail "no busy threads beside the command"

# A tool killed mid-run (as a test's timeout kills it) takes its command with it.
"$tool" --threads 1 sleep 60 &
toolPid=$!
command=""
for try in $(seq 1 200); do
    command=$(pgrep -P "$toolPid" sleep) && break
    sleep 0.05
done
[ -n "$command" ] || { kill -KILL "$toolPid"; fail "the command did not start"; }
kill -KILL "$toolPid"
wait "$toolPid" 2>/dev/null
for try in $(seq 1 200); do
    kill -0 "$command" 2>/dev/null || { echo "PASSED"; exit 0; }
    sleep 0.05
done
kill -KILL "$command"
fail "the command outlived the killed tool"

#!/usr/bin/env bash
# What the fault tests between the two test hosts share: running the two peers and the fault
# relay in the hosts, waiting for a process with a bound, and reading what a user sees (status
# lines, the received file's gaps and stretches, a process's memory). Sourced after two-hosts.sh.
#
#   CORVEX_PEER       the words that run a peer before "send" or "receive": the offline host and
#                     the bundle, or the mixer peer alone
#   CORVEX_HOST       the offline host, whose compare reads the files
#   CORVEX_WORK       the test's folder

# Every process started here, so that the exit trap ends them before the hosts go, and the
# "ip netns exec" that started each program, which passes its exit status on.
corvex_started_pids=()
declare -A corvex_parent_pids

# corvex_start NAME HOST CMD...: runs CMD in host a or b with its output in WORK/NAME.log, in the
# background, under the real-time watch in strict mode; its process id in corvex_pid.
corvex_start()
{
    local name=$1 host=$2
    shift 2
    "corvex_in_$host" env RT_WATCH_STRICT=1 "$@" > "$CORVEX_WORK/$name.log" 2>&1 &
    corvex_take_child $!
}

# corvex_take_child PID: "ip netns exec" runs its command as a child ("env" and the watch's
# re-run replace themselves): the child's id goes to corvex_pid, so that a kill or a memory
# reading reaches the program itself, and both ids to the exit trap.
corvex_take_child()
{
    corvex_started_pids+=("$1")
    local deadline=$(( SECONDS + 5 ))
    corvex_pid=""
    until corvex_pid=$(pgrep -P "$1") && [ -n "$corvex_pid" ]; do
        if ! kill -0 "$1" 2> /dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "FAILED: the command started in a test host has no process"
            exit 1
        fi
        sleep 0.01
    done
    corvex_started_pids+=("$corvex_pid")
    corvex_parent_pids[$corvex_pid]=$1
}

# How long a peer started here may take to its first status line: it starts twice (the watch runs
# it again) and sets its instance up at the ordinary priority: 2 s on an idle two-core machine, up
# to 15 s on a busy one.
readonly CORVEX_STARTUP_SECONDS=40

# corvex_start_peer NAME HOST send|receive ARGUMENT...: a peer under the watch, its block loop at
# a real-time priority where the machine grants one, as a sound card's callback thread runs: on a
# busy machine a loop at the ordinary level is held up for longer than the receive buffer holds,
# and counts dropouts that no fault made. The loop alone: a peer setting up or writing its file
# at that priority would hold up the loops of the tests beside it just the same.
corvex_start_peer()
{
    local name=$1 host=$2
    shift 2
    corvex_start "$name" "$host" "${CORVEX_PEER[@]}" "$@" --realtime-priority 10 --rt-watch
}

# corvex_start_relay NAME LISTEN TARGET SECONDS STEP...: the fault relay in host b, one --step
# per script line, at a real-time priority where the machine grants one: it stands for a link,
# and a relay that a busy machine keeps waiting would add delays that its script does not make.
corvex_start_relay()
{
    local name=$1 listen=$2 target=$3 seconds=$4
    shift 4
    local steps=() step
    for step in "$@"; do
        steps+=(--step "$step")
    done
    corvex_in_b sh "$(dirname "${BASH_SOURCE[0]}")/../with-realtime-priority.sh" "$CORVEX_RELAY" \
        --listen "$listen" --to "$target" --seconds "$seconds" "${steps[@]}" \
        > "$CORVEX_WORK/$name.log" 2>&1 &
    corvex_take_child $!
}

# Ends whatever is still running (the exit trap), then removes the hosts.
corvex_fault_cleanup()
{
    local pid
    for pid in "${corvex_started_pids[@]}"; do
        kill -KILL "$pid" 2> /dev/null || true
    done
    wait 2> /dev/null || true
    corvex_two_hosts_down
}

# Begins a scenario: the two hosts made (removed again at exit, with whatever still runs in
# them) and an empty work folder $CORVEX_WORK.
corvex_fault_begin()
{
    trap corvex_fault_cleanup EXIT
    corvex_two_hosts_up
    mkdir -p "$CORVEX_WORK"
    rm -f "$CORVEX_WORK"/*.wav "$CORVEX_WORK"/*.log "$CORVEX_WORK"/*.txt
}

# Ends the scenario as failed, with the reason.
fail()
{
    echo "FAILED: $*"
    exit 1
}

# A sanitizer build's peers start and stop several times slower: its entries set
# CORVEX_TIME_FACTOR (3, see CMakeLists.txt), which widens the waits for a process or a line
# below, never what a test judges of the audio.
readonly CORVEX_TIME_FACTOR="${CORVEX_TIME_FACTOR:-1}"

# corvex_wait_bounded PID SECONDS: the exit status of a program started here, or 124 after
# killing it when it has not ended within SECONDS × CORVEX_TIME_FACTOR (a hang).
corvex_wait_bounded()
{
    local limit=$(( $2 * CORVEX_TIME_FACTOR ))
    local pid=$1 deadline=$(( SECONDS + limit )) parent=${corvex_parent_pids[$1]}
    while kill -0 "$pid" 2> /dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "process $pid still runs after $limit s: a hang"
            kill -KILL "$pid" 2> /dev/null || true
            wait "$parent" 2> /dev/null || true
            return 124
        fi
        sleep 0.1
    done
    wait "$parent"
}

# corvex_wait_for_line FILE REGEX SECONDS: waits until FILE has a line matching REGEX; false
# after SECONDS × CORVEX_TIME_FACTOR.
corvex_wait_for_line()
{
    local deadline=$(( SECONDS + $3 * CORVEX_TIME_FACTOR ))
    until grep -Eq "$2" "$1" 2> /dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# corvex_wait_for_new_line FILE REGEX SECONDS: waits until FILE has a line matching REGEX after
# the lines it has now; false after SECONDS.
corvex_wait_for_new_line()
{
    local seen deadline=$(( SECONDS + $3 ))
    seen=$(wc -l < "$1")
    until tail -n +$(( seen + 1 )) "$1" | grep -Eq "$2"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# corvex_wait_for_count FILE REGEX COUNT SECONDS: waits until FILE has COUNT lines matching
# REGEX; false after SECONDS.
corvex_wait_for_count()
{
    local deadline=$(( SECONDS + $4 ))
    until [ "$(grep -Ec "$2" "$1" 2> /dev/null)" -ge "$3" ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# corvex_rss_kb PID: the process's resident memory in kB.
corvex_rss_kb()
{
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# corvex_check_peer NAME STATUS: the peer NAME exited with STATUS 0 and its watch saw no wait,
# allocation or I/O on its audio thread in at least one watched block.
corvex_check_peer()
{
    local log="$CORVEX_WORK/$1.log"
    if [ "$2" -eq 86 ]; then
        cat "$log"
        echo "FAILED: the real-time watch caught $1's audio thread waiting (call sites above)"
        return 1
    fi
    if [ "$2" -ne 0 ]; then
        cat "$log"
        echo "FAILED: $1 exited with $2"
        return 1
    fi
    grep -Eq "rt-watch: 0 violations in [1-9][0-9]* watched span" "$log" || {
        cat "$log"
        echo "FAILED: $1's watch did not report 0 violations in its watched blocks"
        return 1
    }
}

# corvex_stretches SENT RECEIVED NAME: compare --stretches into WORK/NAME.txt (gap and segment
# lines, see the host); false, with the report shown, when sound frames are not the sent audio
# or are played twice.
corvex_stretches()
{
    "$CORVEX_HOST" compare "$1" "$2" --stretches > "$CORVEX_WORK/$3.txt" 2>&1 || {
        grep -v '^segment\|^gap' "$CORVEX_WORK/$3.txt"
        grep '^gap .* inside' "$CORVEX_WORK/$3.txt" | head -20
        echo "FAILED: $2 is not the sent audio in order with silent gaps"
        return 1
    }
    grep -v '^segment' "$CORVEX_WORK/$3.txt"
}

# corvex_gaps_inside NAME: "START FRAMES" of each silent gap between the first and last sound.
corvex_gaps_inside()
{
    awk '$1 == "gap" && $4 == "inside" { print $2, $3 }' "$CORVEX_WORK/$1.txt"
}

# corvex_segments NAME: "START FRAMES SENT_START" of each matched stretch, in received order.
corvex_segments()
{
    awk '$1 == "segment" { print $2, $3, $4 }' "$CORVEX_WORK/$1.txt"
}

# corvex_reading LOG TITLE: "SECONDS VALUE" for each status line that shows the reading TITLE
# (a number, or a quoted text without its quotes).
corvex_reading()
{
    awk -v title="$2" '
        /^[0-9.]+ s: / {
            at = index($0, ", " title " ")
            if (at == 0) next
            rest = substr($0, at + length(title) + 3)
            if (substr(rest, 1, 1) == "\"") {
                rest = substr(rest, 2)
                value = substr(rest, 1, index(rest, "\"") - 1)
            } else {
                value = rest
                sub(/,.*/, "", value)
                sub(/ .*/, "", value)
            }
            print $1, value
        }' "$1"
}

# corvex_shows LOG TITLE: whether the peer prints the reading at all (the offline host cannot
# read the filters' strings and counters; the mixer peer shows them all).
corvex_shows()
{
    corvex_reading "$1" "$2" | awk '$2 != "n/a" { found = 1 } END { exit !found }'
}

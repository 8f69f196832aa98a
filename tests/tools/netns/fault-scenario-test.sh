#!/usr/bin/env bash
# A route of the product between the two test hosts through the fault relay, which misbehaves
# on a script, and what the user then sees and hears. The receiver listens in host B, the relay
# in host B on B's address in front of it, the sender in host A sends to the relay. Both peers run
# under the real-time watch in strict mode: a wait, allocation or I/O on an audio thread fails.
#
#   fault-scenario-test.sh SCENARIO HOST BUNDLE RELAY WORK [PEER]
#
# SCENARIO: jitter, stall, cut, receiver-killed, sender-killed, many-cuts. HOST is the offline
# host (it compares the files and, without PEER, runs both ends with BUNDLE); PEER, when given,
# runs both ends instead (the mixer peer, whose status lines show every reading).
#
# The receiver's buffer holds 8192 frames (171 ms at 48 kHz) before it plays; blocks are 512
# frames (10.7 ms). The received files are checked with compare --stretches: every sounding frame
# is the sent audio at some lag, no sent frame plays twice (the sent file is as long as the run,
# so a frame's place in it is its time), and the gaps are exact silence.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"
source "$here/fault-checks.sh"

scenario=$1
CORVEX_HOST=$2
bundle=$3
CORVEX_RELAY=$4
CORVEX_WORK=$5
if [ $# -ge 6 ]; then
    CORVEX_PEER=("$6")
else
    CORVEX_PEER=("$CORVEX_HOST" "$bundle")
fi
readonly rate=48000
readonly receiverPort=17400 relayPort=17401
# The most the receive buffer holds (twice its 171 ms target, kOverflowFactor) before it counts an
# overflow and skips to the newest target, in seconds.
readonly overflowSeconds=0.342
# What either process may grow by from the 5th cut to the 50th, beyond the receiver's recording.
# The thread sanitizer keeps the state of the last 16 threads that ended before it reuses any,
# about 275 kB each with the history that scripts/sanitize.sh asks for (measured in a program of
# its own that starts and joins threads one after another): in its build, where every
# reconnection's threads end, the bound allows for that quarantine filling over the cuts.
memoryBoundKb=512
case "${CORVEX_SANITIZE:-}" in
    *thread*) memoryBoundKb=$(( memoryBoundKb + 16 * 275 )) ;;
esac
readonly memoryBoundKb

corvex_fault_begin

# make_sent SECONDS: the sender's file, pink noise as long as the run.
make_sent()
{
    sox -R -n -r "$rate" -b 24 -c 2 "$CORVEX_WORK/sent.wav" synth "$1" pinknoise gain -12
}

# start_receiver NAME SECONDS: a receiver in host B for SECONDS; drift compensation off, so that
# the audio plays exactly as sent.
start_receiver()
{
    corvex_start_peer "$1" b receive "$CORVEX_WORK/$1.wav" --port "$receiverPort" \
        --seconds "$2" --no-drift-comp
}

# start_relay SECONDS STEP...: the relay in host B in front of the receiver, once both peers
# run (each has printed a status line), so that the script's times count from a running route;
# until then the sender's attempts are refused by host B and it tries again with every block.
start_relay()
{
    local seconds=$1
    shift
    local name
    for name in sender "${receiverName:-receiver}"; do
        corvex_wait_for_line "$CORVEX_WORK/$name.log" " s: " "$CORVEX_STARTUP_SECONDS" ||
            fail "$name does not run"
    done
    relayStartedAt=$(date +%s.%N)
    corvex_start_relay relay "$CORVEX_ADDRESS_B:$relayPort" "$CORVEX_ADDRESS_B:$receiverPort" \
        "$seconds" "$@"
    relay=$corvex_pid
}

# start_sender SECONDS: the sender in host A, to the relay.
start_sender()
{
    corvex_start_peer sender a send "$CORVEX_WORK/sent.wav" --to "$CORVEX_ADDRESS_B:$relayPort" \
        --seconds "$1"
    sender=$corvex_pid
}

# seconds_of FRAMES
seconds_of()
{
    awk -v frames="$1" -v rate="$rate" 'BEGIN { printf "%.3f", frames / rate }'
}

# at_least A B / at_most A B: numeric comparisons of decimals.
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

# stop_relay: ends the relay, which then prints its counters. On a slow machine the relay may
# already have ended at the end of its own run (and printed them).
stop_relay()
{
    kill -TERM "$relay" 2> /dev/null || true
    corvex_wait_bounded "$relay" 10 > /dev/null || fail "the relay did not stop"
}

# relay_count NAME: one of the counters the stopped relay printed.
relay_count()
{
    sed -n "s/.*$1: \([0-9]*\).*/\1/p" "$CORVEX_WORK/relay.log" | head -1
}

# check_resumed NAME MIN_SECONDS: the sound after the longest silent gap inside the stream (the
# fault's; a loaded machine may add short ones) or, without one, all of it, lasts at least
# MIN_SECONDS (less the time the sender connected, or the relay whose script made the fault
# started, later than a second into the sender's run): playback resumed once the fault was over
# and went on.
check_resumed()
{
    local name=$1 minSeconds=$2
    local since frames
    since=$(corvex_gaps_inside "$name" | sort -k2 -n | tail -1 | awk '{ print $1 + $2 }')
    frames=$(corvex_segments "$name" | awk -v since="${since:-0}" '$1 >= since { total += $2 }
        END { print total + 0 }')
    local seconds late
    seconds=$(seconds_of "$frames")
    if [ -z "$since" ]; then
        # All of the stream counts, from the sender's connection on: what it played before (a
        # busy machine slow to start the relay, and the sender's next attempt after that) never
        # left it. The minimum assumes a connection a second into its run.
        late=$(corvex_segments "$name" | head -1 |
            awk -v rate="$rate" '{ late = $3 / rate - 1; printf "%.3f", (late > 0 ? late : 0) }')
        if at_least "${late:-0}" 0.001; then
            minSeconds=$(awk -v m="$minSeconds" -v l="$late" 'BEGIN { print m - l }')
            echo "the sender connected $late s late: at least $minSeconds s of sound expected"
        fi
    else
        # The fault's times count from the relay's start, once both peers printed a status line:
        # a second into the sender's run, or later where the receiver was slower to start. The
        # sound after the fault still lasts a second at least.
        late=$(awk -v r="$relayStartedAt" -v s="$(clock_start sender)" \
            'BEGIN { late = r - s - 1; printf "%.3f", (late > 0 ? late : 0) }')
        if at_least "$late" 0.001; then
            minSeconds=$(awk -v m="$minSeconds" -v l="$late" \
                'BEGIN { m -= l; print (m > 1 ? m : 1) }')
            echo "the relay started $late s late: at least $minSeconds s of sound expected"
        fi
    fi
    at_least "$seconds" "$minSeconds" ||
        fail "the audio did not flow again: $seconds s of sound after the fault, not $minSeconds s"
    echo "$seconds s of the sent audio played after the fault"
}

# clock_start NAME: the wall clock at which the peer NAME's block loop began, in seconds.
clock_start()
{
    sed -n 's/^clock start //p' "$CORVEX_WORK/$1.log"
}

# check_sound NAME MIN_SECONDS: the sent audio in the received file lasts at least MIN_SECONDS.
check_sound()
{
    local seconds
    seconds=$(seconds_of "$(corvex_segments "$1" | awk '{ total += $2 } END { print total + 0 }')")
    at_least "$seconds" "$2" ||
        fail "the audio did not flow again: $seconds s of the sent audio, not $2 s"
    echo "$seconds s of the sent audio played"
}

# check_status_all NAME TITLE REGEX: every status line of NAME shows TITLE matching REGEX (only
# where the peer shows the reading).
check_status_all()
{
    local log="$CORVEX_WORK/$1.log"
    corvex_shows "$log" "$2" || { echo "($1 does not show \"$2\": not checked)"; return 0; }
    local bad
    bad=$(corvex_reading "$log" "$2" | grep -Ev " ($3)\$" || true)
    [ -z "$bad" ] || fail "$1 shows \"$2\" as: $bad"
    echo "$1 shows \"$2\" as /$3/ on every status line"
}

# check_status_some NAME TITLE REGEX [FROM TO]: some status line of NAME (between FROM and TO s)
# shows TITLE matching REGEX.
check_status_some()
{
    local log="$CORVEX_WORK/$1.log"
    corvex_shows "$log" "$2" || { echo "($1 does not show \"$2\": not checked)"; return 0; }
    corvex_reading "$log" "$2" |
        awk -v from="${4:-0}" -v to="${5:-1e9}" '$1 >= from && $1 <= to' |
        grep -Eq " ($3)\$" || {
        corvex_reading "$log" "$2"
        fail "no status line of $1 shows \"$2\" as /$3/ between ${4:-0} and ${5:-the end} s"
    }
    echo "$1 shows \"$2\" as /$3/"
}

# finish NAME SECONDS: waits for the peer with a bound and checks its exit and its watch.
finish()
{
    local pid=$1 name=$2 seconds=$3 status=0
    corvex_wait_bounded "$pid" "$seconds" || status=$?
    corvex_check_peer "$name" "$status"
}

# Delay and jitter well inside the receive buffer (at most 30 ms of its 171 ms): the whole stream
# plays sample for sample after one lag, without a gap or a dropout.
scenario_jitter()
{
    make_sent 12
    start_receiver receiver 15
    local receiver=$corvex_pid
    start_sender 12
    start_relay 16 "0 delay 20 jitter 10"
    finish "$sender" sender 30
    finish "$receiver" receiver 30
    stop_relay
    corvex_stretches "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/receiver.wav" stretches
    [ "$(corvex_segments stretches | wc -l)" -eq 1 ] ||
        fail "the stream played in more than one stretch: $(corvex_segments stretches)"
    [ -z "$(corvex_gaps_inside stretches)" ] || fail "silent gaps inside the stream"
    check_resumed stretches 10
    check_status_all receiver "Drop Outs" "0|0\.0"
}

# A stall of 1 s, far beyond the 171 ms the receiver holds, yet shorter than the 2 s of quiet
# after which the receiver gives a connection up: the buffer runs dry (dropouts counted, silence
# played), then the held-up data arrives at once, the receiver skips to its newest target, and
# playback goes on by itself on the same connection.
scenario_stall()
{
    make_sent 12
    start_receiver receiver 15
    local receiver=$corvex_pid
    start_sender 12
    start_relay 16 "4000 stall 1000"
    finish "$sender" sender 30
    finish "$receiver" receiver 30
    stop_relay
    corvex_stretches "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/receiver.wav" stretches
    local gaps
    gaps=$(corvex_gaps_inside stretches | awk '{ total += $2 } END { print total + 0 }')
    gaps=$(seconds_of "$gaps")
    echo "silence inside the stream: $gaps s"
    # The gap is the stall less what the buffer held when it began (at most twice its target),
    # and the stream plays again as soon as the data comes (0.5 s for a late-scheduled thread).
    at_least "$gaps" "$(awk -v b="$overflowSeconds" 'BEGIN { print 1.0 - b - 0.05 }')" ||
        fail "the stall left $gaps s of silence, less than it held data back"
    at_most "$gaps" 1.5 || fail "the stall left $gaps s of silence: playback did not resume at once"
    check_resumed stretches 4
    check_status_some receiver "Drop Outs" "[1-9][0-9]*(\.0)?" 4
}

# The relay cuts the connection and refuses new ones for 2 s. The sender shows that it is not
# connected, tries again with every block it takes, and is connected as soon as the relay
# accepts. Audio resumes within 1 s of that: the next attempt comes with the sender's next block
# (10.7 ms; an attempt in progress fails at once on the relay's reset); the handshake is four
# trips over the link (a few ms); the receiver then plays once it holds its target (171 ms of
# audio arriving in real time). About 0.2 s in all; the rest of the bound is for threads a loaded
# machine schedules late. Measured from the file: the gap began at most overflowSeconds after the
# cut (what the buffer held), so audio resumed at most gap - refusal + overflowSeconds after the
# relay accepted again.
scenario_cut()
{
    local refuseSeconds=2 boundSeconds=1.0
    make_sent 14
    start_receiver receiver 17
    local receiver=$corvex_pid
    start_sender 14
    start_relay 18 "4000 cut refuse $(( refuseSeconds * 1000 ))"
    finish "$sender" sender 30
    finish "$receiver" receiver 30
    stop_relay
    corvex_stretches "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/receiver.wav" stretches
    local gap
    gap=$(corvex_gaps_inside stretches | sort -k2 -n | tail -1 | awk '{ print $2 }')
    [ -n "$gap" ] || fail "no silence where the connection was cut"
    gap=$(seconds_of "$gap")
    local resumed
    resumed=$(awk -v g="$gap" -v r="$refuseSeconds" -v b="$overflowSeconds" \
        'BEGIN { printf "%.3f", g - r + b }')
    echo "the cut left $gap s of silence: audio resumed at most $resumed s after the relay accepted"
    at_least "$gap" "$(awk -v r="$refuseSeconds" -v b="$overflowSeconds" 'BEGIN { print r - b }')" ||
        fail "the silence is shorter than the refusal: the sender was not cut off"
    at_most "$resumed" "$boundSeconds" || fail "audio resumed later than $boundSeconds s"
    check_resumed stretches 5
    at_least "$(relay_count refused)" 1 || fail "the relay refused no attempt"
    at_least "$(relay_count accepted)" 2 || fail "the sender did not connect again"
    check_status_some sender "Sending To" "\[CONNECTING\.\.\.\]|\[NOT CONNECTED\]|\[RECEIVER BUSY\]" 4 8
    check_status_some sender "Sending To" "[^[].*" 9
}

# The receiver's process is killed (no chance to say goodbye) and a new one started on the same
# port: the sender connects again by itself and the new receiver plays the stream from when it
# runs until the sender's audio or its own run ends, less the second a reconnection may take (as
# after a cut). Counted from the new receiver's clock start, not the kill: on a busy machine its
# start alone takes seconds. The sender plays for long enough that one started late still hears
# at least resumedSeconds of it.
scenario_receiver_killed()
{
    # The sender plays on long enough for the new receiver to start and hear its 12 s: starting
    # takes a few seconds, and in a sanitizer build as many times longer as its waits allow
    # (CORVEX_TIME_FACTOR; under the thread sanitizer on two busy cores the new receiver needed
    # 20 s to start), so the sender plays 12 s longer for each step of the factor.
    local seconds=$(( 30 + 12 * (CORVEX_TIME_FACTOR - 1) )) secondSeconds=12 reconnectSeconds=1.0
    local resumedSeconds=5
    make_sent "$seconds"
    start_receiver first $(( seconds + 10 ))
    local first=$corvex_pid receiverName=first
    start_sender "$seconds"
    start_relay $(( seconds + 4 )) "0 normal"
    corvex_wait_for_line "$CORVEX_WORK/sender.log" "^4\.0 s: " 15 || fail "the sender did not run"
    kill -KILL "$first"
    corvex_wait_bounded "$first" 5 > /dev/null || true
    start_receiver second "$secondSeconds"
    local second=$corvex_pid
    corvex_wait_for_line "$CORVEX_WORK/second.log" "^clock start " "$CORVEX_STARTUP_SECONDS" ||
        fail "the new receiver does not run"
    finish "$sender" sender 40
    finish "$second" second 30
    stop_relay
    corvex_stretches "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/second.wav" stretches
    local expected
    expected=$(awk -v s="$(clock_start sender)" -v r="$(clock_start second)" -v a="$seconds" \
        -v e="$secondSeconds" -v b="$reconnectSeconds" 'BEGIN {
            end = s + a; if (r + e < end) end = r + e; printf "%.3f", end - r - b }')
    echo "the new receiver ran for the sender's audio: at least $expected s of it expected"
    at_least "$expected" "$resumedSeconds" ||
        fail "the new receiver ran too late to hear $resumedSeconds s of the sender's audio"
    check_sound stretches "$expected"
    at_least "$(relay_count accepted)" 2 || fail "the sender did not connect again"
    check_status_some sender "Sending To" "\[CONNECTING\.\.\.\]|\[NOT CONNECTED\]|\[RECEIVER BUSY\]" 4
    check_status_some second "Receiving From" "[^[].*"
}

# The sender's process is killed: the receiver plays silence from when its buffer runs dry, and
# shows that nobody sends.
scenario_sender_killed()
{
    make_sent 14
    start_receiver receiver 12
    local receiver=$corvex_pid
    start_sender 14
    start_relay 16 "0 normal"
    corvex_wait_for_line "$CORVEX_WORK/sender.log" "^5\.0 s: " 15 || fail "the sender did not run"
    kill -KILL "$sender"
    local killedAt
    killedAt=$(corvex_reading "$CORVEX_WORK/receiver.log" "level" | tail -1 | awk '{ print $1 + 1 }')
    finish "$receiver" receiver 30
    stop_relay
    corvex_stretches "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/receiver.wav" stretches
    local tail
    tail=$(awk '$1 == "gap" && $4 == "tail" { print $3 }' "$CORVEX_WORK/stretches.txt")
    [ -n "$tail" ] || fail "the receiver did not end in silence"
    tail=$(seconds_of "$tail")
    echo "the receiver played $tail s of silence at its end (the sender was killed before $killedAt s)"
    at_least "$tail" "$(awk -v k="$killedAt" -v b="$overflowSeconds" 'BEGIN { print 12 - k - b }')" ||
        fail "the receiver played sound after its buffer must have run dry"
    corvex_reading "$CORVEX_WORK/receiver.log" "level" | tail -1 | grep -q " -inf$" ||
        fail "the receiver's last status line is not silent"
    check_status_some receiver "Receiving From" "\[NOT CONNECTED\]" "$killedAt"
}

scenario_many_cuts()
{
    local cuts=50 steps=() index
    for (( index = 0; index < cuts; ++index )); do
        steps+=("$(( 2000 + 300 * index )) cut")
    done
    # In an address-sanitizer build the peers' freed blocks would stay resident in its quarantine
    # (256 MB by default), so that every block a reconnection frees counted as growth: the peers
    # run without it, and the resident size again counts what they keep. Other builds ignore it.
    local noQuarantine="quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$noQuarantine"
    make_sent 22
    start_receiver receiver 25
    local receiver=$corvex_pid
    start_sender 22
    start_relay 26 "${steps[@]}"
    local -a before after
    sample_memory before 5
    sample_memory after "$cuts"
    finish "$sender" sender 40
    finish "$receiver" receiver 40
    stop_relay
    corvex_stretches "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/receiver.wav" stretches
    check_resumed stretches 2
    at_least "$(relay_count cut)" "$cuts" || fail "the relay cut fewer than $cuts connections"
    # Connected again after every cut: one connection more than the cuts.
    at_least "$(relay_count accepted)" $(( cuts + 1 )) || fail "the sender did not connect after every cut"
    check_memory sender "${before[1]}" "${after[1]}" 0
    # The receiver keeps what it plays in memory until it writes its file: 4 bytes a sample, and
    # the shadow a sanitizer keeps of every byte written: under the address sanitizer one byte for
    # every eight, under the thread sanitizer four bytes for every byte (a 64 MB block written
    # through adds 320 MB of resident memory in a program of its own built with it).
    local recorded shadowPerByte=0
    case "${CORVEX_SANITIZE:-}" in
        *address*) shadowPerByte=0.125 ;;
        *thread*) shadowPerByte=4 ;;
    esac
    recorded=$(awk -v a="${before[0]}" -v b="${after[0]}" -v r="$rate" -v s="$shadowPerByte" \
        'BEGIN { printf "%d", (b - a) * r * 2 * 4 * (1 + s) / 1024 }')
    check_memory receiver "${before[2]}" "${after[2]}" "$recorded"
}

# sample_memory NAME CUTS: once the relay has made CUTS cuts and the receiver then prints a status
# line, NAME=(receiver's seconds, sender's VmRSS, receiver's VmRSS).
sample_memory()
{
    local -n sample=$1
    corvex_wait_for_count "$CORVEX_WORK/relay.log" " cut$" "$2" 30 || fail "the relay made no $2 cuts"
    local lines
    lines=$(grep -c " s: " "$CORVEX_WORK/receiver.log" || true)
    corvex_wait_for_count "$CORVEX_WORK/receiver.log" " s: " $(( lines + 1 )) 5 ||
        fail "the receiver prints no status"
    sample=("$(grep " s: " "$CORVEX_WORK/receiver.log" | tail -1 | awk '{ print $1 }')"
        "$(corvex_rss_kb "$sender")" "$(corvex_rss_kb "$receiver")")
    echo "after $2 cuts: receiver at ${sample[0]} s, VmRSS sender ${sample[1]} kB, receiver ${sample[2]} kB"
}

# check_memory NAME BEFORE_KB AFTER_KB EXPECTED_KB: the growth beyond what is expected stays
# within the bound.
check_memory()
{
    local growth=$(( $3 - $2 - $4 ))
    echo "$1 grew by $(( $3 - $2 )) kB, $growth kB beyond the $4 kB expected"
    [ "$growth" -le "$memoryBoundKb" ] ||
        fail "$1's memory grew by $growth kB over the cuts, more than $memoryBoundKb kB"
}

"scenario_${scenario//-/_}"
echo "PASSED: $scenario"

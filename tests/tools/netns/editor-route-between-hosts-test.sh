#!/usr/bin/env bash
# A route between the two test hosts set up only through the product's editor, as two users set
# it up on two computers: the mixer peer runs the product with its editor open on the headless
# desktop in each host, every instance at its defaults, and only clicks, typing and keys in the
# editor change anything. On the Network page, in host B the user names the instance, gives bus 1
# a receive buffer, switches its drift compensation off and its receive on; in host A the user names the instance, types B's
# address into bus 1's host name and switches its send on. Then B's file holds what A played; A's
# editor shows B's nickname as the receiver it reached, and B's shows A's nickname as the sender
# it hears, its buffer level and network latency moving off their resting values. A picture of
# each editor at the end is kept with the logs.
#
#   editor-route-between-hosts-test.sh PEER HOST WORK
#
# PEER is the mixer peer (its editor modes), HOST the offline host whose compare reads the files.
#
# The controls are found by the model ids they are bound to (the mixer's published indices, the
# plug-in's input parameters counted after its "Bypass"), so the script holds whatever the
# default skin's layout: "ui.tab1" the Network page's tab, "dsp.input_string9" the nickname,
# "dsp.input_string10" bus 1's host name, "dsp.input130" its "Send", "dsp.input134" its "Receive
# ", "dsp.input136" its "Rcv Buffer", "dsp.input137" its "Drift Comp"; what the editors show is read from "dsp.output_string0"
# (bus 1's "Sending To"), "dsp.output_string1" ("B1 Receiving From"), and "dsp.private_output74",
# 75, 76 and 79 (bus 1's "Buffer Level", "Drop Outs", "Drift" and "Network Latency").
#
# The receive buffer is the one step beyond naming and switching on: "Rcv Buffer" is "none" by
# default, and a receiver without one drops a block whenever the network threads run late, as
# they do on a loaded machine (the other route tests give theirs 8192 frames too).
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"
source "$here/fault-checks.sh"

CORVEX_PEER=("$1")
CORVEX_HOST=$2
CORVEX_WORK=$3
readonly senderName="alpha-a" receiverName="bravo-b"
# Both peers start at once, each user working through the editor as soon as it opens; what the
# sender plays before the receiver takes its connection never arrives. The sender plays until
# the receiver has heard heardSeconds of it (a status line a second), then its user stops it;
# its file is long enough for two slow starts on a loaded machine, and the receiver's end only
# bounds it (and sizes its recording).
readonly heardSeconds=14 sentSeconds=40 receiverSeconds=90
# "Drift Comp" is on by default: the receiver would resample what arrives and, once it has run
# for 10 s, follow the drift it measures; on one machine's clock there is none, but its first
# estimates on a loaded machine are off by some ppm, which slides the audio by samples, and a
# connection that a loaded machine delays by seconds brings that inside the compared stretch.
# The receiver's user switches it off in the editor, so the audio arrives as sent; the
# comparison takes the first 9 s of sound (RMS error 0 when exact, 0.05 for silence, 0.07 for
# unrelated or shifted audio), and what follows must play on without a silent gap.
readonly comparedSeconds=9 minSeconds=8 maxRmsError=1e-3

corvex_fault_begin

# fail_with NAME REASON: fails with the log of the peer NAME shown.
fail_with()
{
    cat "$CORVEX_WORK/$1.log"
    fail "$2"
}

# The product makes its documents and settings folders: in the test's folder, not the user's.
export XDG_DOCUMENTS_DIR="$CORVEX_WORK/documents" XDG_CONFIG_HOME="$CORVEX_WORK/config"
rm -f "$CORVEX_WORK"/*.png

# corvex_start_editor NAME HOST MODE FILE OPTION...: the mixer peer's editor mode in a host under
# the real-time watch, strict, so that the editor beside the blocks never makes them wait or
# allocate; its block loop at a real-time priority where the machine grants one (see
# corvex_start_peer); a picture of the editor when it ends.
corvex_start_editor()
{
    local name=$1 host=$2
    shift 2
    corvex_start "$name" "$host" "${CORVEX_PEER[@]}" "$@" --realtime-priority 10 --rt-watch \
        --ui "end:picture:$CORVEX_WORK/$name.png"
}

# corvex_name_instance NAME: the steps that show the Network page and replace the nickname box's
# text with NAME.
corvex_name_instance()
{
    echo --ui 0.3:click:ui.tab1 --ui 0.5:click:dsp.input_string9 --ui 0.7:key:Control+A \
        --ui "0.9:type:$1" --ui 1.1:key:Return
}

sox -R -n -r 48000 -b 24 -c 2 "$CORVEX_WORK/sent.wav" synth "$sentSeconds" pinknoise \
    lowpass 4000 gain -12
# shellcheck disable=SC2046 # the steps are words
corvex_start_editor receiver b editor-receive "$CORVEX_WORK/receiver.wav" \
    --seconds "$receiverSeconds" $(corvex_name_instance "$receiverName") \
    --ui 1.5:doubleclick:dsp.input136 --ui 1.8:type:8192 --ui 2.0:key:Return \
    --ui 2.2:click:dsp.input137 --ui 2.4:click:dsp.input134 --show dsp.input134 \
    --show dsp.input136 --show dsp.input137 \
    --show dsp.output_string1 --show dsp.private_output74 --show dsp.private_output75 \
    --show dsp.private_output76 --show dsp.private_output79
receiver=$corvex_pid
# shellcheck disable=SC2046 # the steps are words
corvex_start_editor sender a editor-send "$CORVEX_WORK/sent.wav" \
    $(corvex_name_instance "$senderName") --ui 1.5:click:dsp.input_string10 \
    --ui "1.7:type:$CORVEX_ADDRESS_B" --ui 1.9:key:Return --ui 2.3:click:dsp.input130 \
    --show dsp.input130 --show dsp.input_string10 --show dsp.output_string0
sender=$corvex_pid
# The two start-ups are waited for as the other waits for a peer are, longer by the time factor
# in a sanitizer build; the heard seconds are the receiver's own status lines.
corvex_wait_for_count "$CORVEX_WORK/receiver.log" "dsp.output_string1 \"$senderName\"" \
    "$heardSeconds" $(( 2 * CORVEX_STARTUP_SECONDS * CORVEX_TIME_FACTOR + heardSeconds )) || {
    cat "$CORVEX_WORK/sender.log"
    fail_with receiver "the receiver does not hear the sender for $heardSeconds s"
}
kill -TERM "$sender"
status=0
corvex_wait_bounded "$sender" 30 || status=$?
corvex_check_peer sender "$status" || exit 1
# The receiver shows the sender gone on a status line after the sender's end, once its buffer
# has played out; then SIGTERM ends it, and it writes its file.
corvex_wait_for_new_line "$CORVEX_WORK/receiver.log" \
    'dsp.output_string1 "\[NOT CONNECTED\]".*-inf dBFS$' 20 ||
    fail_with receiver "the receiver does not show the sender gone"
kill -TERM "$receiver"
status=0
corvex_wait_bounded "$receiver" 30 || status=$?
corvex_check_peer receiver "$status" || exit 1
cat "$CORVEX_WORK/sender.log" "$CORVEX_WORK/receiver.log"

# The received file up to comparedSeconds after its first sound (its silence before that is the
# time the receiver waited: its length is what sox's silence effect takes off).
lead=$(sox -V1 "$CORVEX_WORK/receiver.wav" -n silence 1 1s 0 stat 2>&1 |
    awk -v total="$(soxi -V1 -D "$CORVEX_WORK/receiver.wav")" '/^Length/ { print total - $3 }')
sox -V1 "$CORVEX_WORK/receiver.wav" "$CORVEX_WORK/received-first.wav" trim 0 \
    "$(awk -v lead="$lead" -v s="$comparedSeconds" 'BEGIN { print lead + s }')"
"$CORVEX_HOST" compare "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/received-first.wav" \
    --min-seconds "$minSeconds" --max-rms-error "$maxRmsError" ||
    fail "the received file does not hold the sent audio"
"$CORVEX_HOST" compare "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/receiver.wav" --stretches \
    > "$CORVEX_WORK/stretches.txt" 2>&1 || true
gaps=$(awk '$1 == "gap" && $4 == "inside"' "$CORVEX_WORK/stretches.txt")
[ -z "$gaps" ] || fail "silent gaps inside the received stream: $(echo $gaps)"

# corvex_count_shown LOG ID TEXT: the status lines of LOG on which the editor shows TEXT under
# ID (corvex_reading reads a number, or a quoted text without its quotes).
corvex_count_shown()
{
    corvex_reading "$1" "$2" | awk -v text="$3" '$2 == text' | wc -l
}
# corvex_check_moving LOG ID DEFAULT TITLE: the value under ID takes at least one value other
# than DEFAULT, and more than one value, over the run.
corvex_check_moving()
{
    local values
    values=$(corvex_reading "$1" "$2" | awk '{ print $2 }' | sort -u)
    echo "$4 shown: $(echo $values)"
    echo "$values" | grep -qvx -- "$3" || fail "$4 stays at $3"
    [ "$(echo "$values" | wc -l)" -gt 1 ] || fail "$4 never changes"
}

# While the audio flows, the sender's editor names the receiver (the receiver's named the sender
# for heardSeconds before the sender stopped).
shown=$(corvex_count_shown "$CORVEX_WORK/sender.log" dsp.output_string0 "$receiverName")
[ "$shown" -ge 5 ] ||
    fail "the sender's editor shows \"Sending To\" $receiverName on $shown status lines"
corvex_check_moving "$CORVEX_WORK/receiver.log" dsp.private_output74 0.000 "Buffer Level"
corvex_check_moving "$CORVEX_WORK/receiver.log" dsp.private_output79 -1.000 "Network Latency"
for name in sender receiver; do
    [ -s "$CORVEX_WORK/$name.png" ] || fail "no picture of the $name's editor"
done
echo "PASSED: a route set up in the editors carries the audio; pictures in $CORVEX_WORK"

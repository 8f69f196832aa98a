#!/usr/bin/env bash
# Two clocks that drift apart, as two computers' sound cards do, on a route between the two test
# hosts: the receiver in host B, the sender in host A, each paced by its own clock, one of them
# running SKEW_PPM fast. The receiver holds a small buffer, so that the drift shows within the run.
#
#   drift-between-hosts-test.sh PEER HOST WORK PORT sender|receiver SKEW_PPM on|off BUFFER BLOCK
#
# PEER is the mixer peer (it shows every reading of the bus), HOST the offline host whose compare
# reads the files. BUFFER is the receiver's "Rcv Buffer" in frames, BLOCK both peers' block.
#
# The skewed clock makes the buffer gain (sender fast) or lose (receiver fast) 0.048 frames a
# second per ppm at 48 kHz. With "Drift Comp" on, the receiver measures the drift once it has
# played for 10 s and resamples what arrives to cancel it: "Buffer Level" stays within
# bandPercent of where it stood then, "Drop Outs" stays 0 and the received audio has no silent gap (it is
# resampled, so it is not the sent audio frame for frame). Off, the audio plays as sent and the
# buffer restarts whenever the drift has used up its margin, each restart a dropout: see
# expected_dropouts for the count; a buffer the drift does not use up in the run shows the drift
# as its level moving (check_level_moves).
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/two-hosts.sh"
source "$here/fault-checks.sh"

CORVEX_HOST=$2
CORVEX_WORK=$3
port=$4 skewedSide=$5 skewPpm=$6 driftComp=$7 bufferFrames=$8 block=$9
readonly rate=48000
# Each peer's block loop runs at a real-time priority (corvex_start_peer): the test is about two
# clocks, and a loop that a busy machine keeps waiting for longer than the buffer holds counts
# dropouts that no drift made.
CORVEX_PEER=("$1")
# The sender's run. The receiver is stopped once the sender has gone; its own end only bounds
# it (and sizes its recording, which then never grows while it plays).
readonly seconds=60 receiverSeconds=120
# Drift compensation waits this long of playing before it measures; the level is checked from
# then on, against the level at that time. The compensation corrects the rate, not the fill: what
# the drift added or took before it, or blocks a starved thread delivered late, stay; what it adds
# while it converges (its estimate averages over a span that grows to 40 s) stays, a tenth
# or so of an 8192-frame buffer at 500 ppm; the band leaves room for that and for the level's own
# swing of a block.
readonly settleSeconds=10 bandPercent=25

corvex_fault_begin

skewOf()
{
    [ "$1" = "$skewedSide" ] && echo "$skewPpm" || echo 0
}

sox -R -n -r "$rate" -b 24 -c 2 "$CORVEX_WORK/sent.wav" synth "$seconds" pinknoise gain -12
receiverOptions=(--port "$port" --seconds "$receiverSeconds" --rcv-buffer "$bufferFrames"
    --block "$block" --clock-skew "$(skewOf receiver)")
[ "$driftComp" = on ] || receiverOptions+=(--no-drift-comp)
corvex_start_peer receiver b receive "$CORVEX_WORK/receiver.wav" "${receiverOptions[@]}"
receiver=$corvex_pid
corvex_wait_for_line "$CORVEX_WORK/receiver.log" " s: " "$CORVEX_STARTUP_SECONDS" ||
    fail "the receiver does not run"
corvex_start_peer sender a send "$CORVEX_WORK/sent.wav" --to "$CORVEX_ADDRESS_B:$port" \
    --seconds "$seconds" --block "$block" --clock-skew "$(skewOf sender)"
sender=$corvex_pid
status=0
corvex_wait_bounded "$sender" $(( seconds + 30 )) || status=$?
corvex_check_peer sender "$status" || exit 1
# The receiver shows the sender gone on a status line after the sender's end, once its buffer
# has played out; then SIGTERM ends it, and it writes its file.
corvex_wait_for_new_line "$CORVEX_WORK/receiver.log" \
    'Receiving From "\[NOT CONNECTED\]".*-inf dBFS' 20 ||
    fail "the receiver does not show the sender gone"
kill -TERM "$receiver"
status=0
corvex_wait_bounded "$receiver" 30 || status=$?
corvex_check_peer receiver "$status" || exit 1

log="$CORVEX_WORK/receiver.log"
# The receiver's seconds at which the sender's audio began and ended (its clock start lines).
senderStart=$(sed -n 's/^clock start //p' "$CORVEX_WORK/sender.log")
receiverStart=$(sed -n 's/^clock start //p' "$log")
from=$(awk -v s="$senderStart" -v r="$receiverStart" 'BEGIN { print s - r }')
to=$(awk -v f="$from" -v d="$seconds" 'BEGIN { print f + d }')
echo "the sender played from $from s to $to s of the receiver's clock"
# "NAME TITLE": the reading's values between the first second of sound and the sender's end.
readings()
{
    corvex_reading "$log" "$1" | awk -v from="$from" -v to="$to" '$1 >= from + 1 && $1 <= to'
}
"$CORVEX_HOST" compare "$CORVEX_WORK/sent.wav" "$CORVEX_WORK/receiver.wav" --stretches \
    > "$CORVEX_WORK/stretches.txt" 2>&1 || true
grep -v '^segment' "$CORVEX_WORK/stretches.txt" | head -20
# A peer whose block loop fell behind its clock by more than the buffer holds made a dropout that
# no drift made: each says how far behind it fell at worst, and when it fell behind by more than a
# block. Such a hold-up moves the buffer's level by as much, for as long as the level takes to
# show it and the blocks to catch up, which a peer whose loop kept to its clock (a sound card's
# callback) never does: the receiver's seconds around each, "FROM TO" a line, are left out of what
# check_compensated judges, and said so. (At a real-time priority the loops still fall behind by
# up to a tenth of a second where busy processes take every core.)
grep -H '^block loop:' "$CORVEX_WORK/sender.log" "$log" || true
heldUp=$({
    sed -n "s/^block loop: \([0-9.]*\) ms behind its clock at \([0-9.]*\) s$/\1 \2/p" \
        "$CORVEX_WORK/sender.log" | awk -v f="$from" '{ print $1, $2 + f }'
    sed -n "s/^block loop: \([0-9.]*\) ms behind its clock at \([0-9.]*\) s$/\1 \2/p" "$log"
} | awk '{ print $2 - 0.5, $2 + 2 + $1 / 1000 }')
# "NAME TITLE": readings as readings() gives them, less those the peers' hold-ups moved.
readings_kept()
{
    readings "$1" | awk -v held="$heldUp" '
        BEGIN { count = split(held, edges, /[ \n]/) }
        { for (i = 1; i < count; i += 2) if ($1 >= edges[i] && $1 <= edges[i + 1]) next; print }'
}

# Drift compensation on: no dropout, no silent gap inside the stream, and the level within its
# band from the time the compensation has had to settle on.
check_compensated()
{
    local settled dropouts gaps outside early reference
    # What is judged is the compensation, from the time it acts on: before it, the buffer plays as
    # the route tests judge it, and a dropout there is a start that a busy machine's threads
    # delayed (six peers of these tests start together, each twice under the watch), which no
    # drift made; it is shown, not counted. From the settling on, no dropout is added and no
    # silent gap begins.
    settled=$(awk -v f="$from" -v s="$settleSeconds" 'BEGIN { print f + s }')
    early=$(readings "Drop Outs" | awk -v t="$settled" '$1 < t && $2 != 0 { n = $2 } END { print n + 0 }')
    [ "$early" = 0 ] || echo "before the compensation acted: $early dropouts (not counted)"
    [ -z "$heldUp" ] || echo "the peers' loops fell behind their clocks by more than a block" \
        "(receiver's seconds, around which nothing is judged): $(echo $heldUp)"
    # Each dropout the count adds outside the hold-ups fails; one within them is shown.
    dropouts=$(readings "Drop Outs" | awk -v t="$settled" -v early="$early" -v held="$heldUp" '
        BEGIN { count = split(held, edges, /[ \n]/); last = early }
        $1 >= t && $2 != last {
            isHeld = 0
            for (i = 1; i < count; i += 2) if ($1 >= edges[i] && $1 <= edges[i + 1]) isHeld = 1
            print (isHeld ? "held " : "") $0
            last = $2 }')
    [ -z "$(echo "$dropouts" | grep -v '^held' | grep .)" ] ||
        fail "dropouts with drift compensation on: $(echo $dropouts)"
    [ -z "$dropouts" ] ||
        echo "dropouts where a peer's loop was held up (not counted): $(echo $dropouts)"
    gaps=$(awk -v t="$settled" -v rate="$rate" -v held="$heldUp" '
        BEGIN { count = split(held, edges, /[ \n]/) }
        $1 == "gap" && $4 == "inside" && $2 >= t * rate {
            for (i = 1; i < count; i += 2)
                if ($2 / rate >= edges[i] && $2 / rate <= edges[i + 1]) next
            print }' "$CORVEX_WORK/stretches.txt")
    [ -z "$gaps" ] || fail "silent gaps inside the stream: $(echo $gaps)"
    # The compensation holds the level where it found it: it corrects the rate, never the fill.
    # A step of the fill before it acted (blocks a starved thread of either peer delivered late
    # or not at all) stays, and is shown; from then on the level stays within the band of it.
    reference=$(readings_kept "Buffer Level" | awk -v t="$settled" '$1 >= t { print $2; exit }')
    [ -n "$reference" ] || fail "no buffer level reading after $settled s"
    awk -v r="$reference" 'BEGIN { exit !(r > 0) }' ||
        fail "the buffer did not play when the compensation was to act: level $reference %"
    echo "the level when the compensation acted: $reference %"
    awk -v r="$reference" -v band="$bandPercent" 'BEGIN { exit !(r < 100 - band || r > 100 + band) }' &&
        echo "before the compensation acted, the level left 100 +- $bandPercent % (not counted):" \
            "$(readings "Buffer Level" | awk -v t="$settled" '$1 < t { printf "%s ", $2 }')"
    outside=$(readings_kept "Buffer Level" | awk -v t="$settled" -v r="$reference" \
        -v band="$bandPercent" '$1 >= t && ($2 < r - band || $2 > r + band)')
    [ -z "$outside" ] ||
        fail "the buffer level left $reference +- $bandPercent %: $(echo $outside)"
    # The receiver measured the drift: the compensation ran. It can only where the drift shows:
    # the fill moves in whole blocks of the sender, so a drift of less than a block between the
    # settling and the sender's end (240 frames at 100 ppm, against a block of 512) leaves the
    # fill, and with it the measured drift, unchanged for the whole run when the two block grids
    # start far enough from each other's edges. A drift of a block or more must move it.
    if awk -v p="$skewPpm" -v d="$(( seconds - settleSeconds ))" -v b="$block" -v rate="$rate" \
        'BEGIN { exit !(rate * p * 1e-6 * d >= b) }'; then
        readings Drift | awk '$2 != 0 { found = 1 } END { exit !found }' ||
            fail "the receiver never measured a drift"
    fi
    echo "drift compensated: no dropout, no gap, level within $reference +- $bandPercent %"
    echo "drift readings (ppm left after the correction): $(readings Drift | awk '{ printf "%s ", $2 }')"
}

# "LOW to HIGH": the dropouts the drift explains over the sender's run. A start (and every
# restart) keeps the newest BUFFER frames; at each of the receiver's blocks the fill is BUFFER plus
# the drift since, in whole blocks of the sender (a block more or less by where the two block grids
# stand). The buffer overflows above twice BUFFER, so a fast sender restarts it after BUFFER to
# BUFFER + BLOCK frames of drift; it underflows below one block, so a fast receiver restarts it
# after BUFFER - BLOCK to BUFFER frames. The count then lies between the drift divided by the
# longest and by the shortest of these spans.
expected_dropouts()
{
    awk -v p="$skewPpm" -v d="$seconds" -v t="$bufferFrames" -v b="$block" \
        -v side="$skewedSide" -v rate="$rate" 'BEGIN {
            drift = rate * p * 1e-6 * d
            longest = side == "sender" ? t + b : t
            shortest = side == "sender" ? t : t - b
            low = int(drift / longest); high = int(drift / shortest)
            if (high * shortest < drift) high++
            printf "%d to %d", low, high }'
}

# Drift compensation off: the dropouts the drift explains, within the tolerance, and the level
# moving as the drift fills (sender fast) or drains (receiver fast) the buffer.
check_uncompensated()
{
    local counted expected
    counted=$(readings "Drop Outs" | tail -1 | awk '{ print $2 + 0 }')
    expected=$(expected_dropouts)
    echo "dropouts: $counted, the drift predicts $expected"
    awk -v c="$counted" -v e="$expected" 'BEGIN { split(e, r, " to "); exit !(c >= r[1] && c <= r[2]) }' ||
        fail "$counted dropouts, not the $expected the drift predicts"
    [ "$counted" -eq 0 ] || return 0
    check_level_moves
}

# The mean level of the readings from 3 to 8 s of sound against that of the last 5 s: the drift
# between their middles, in percent of the buffer, within a sender's block of it (the fill at each
# of the receiver's blocks is the drift in whole blocks of the sender) and 2 % for the readings'
# rounding and smoothing.
check_level_moves()
{
    readings "Buffer Level" | awk -v from="$from" -v to="$to" -v p="$skewPpm" -v rate="$rate" \
        -v t="$bufferFrames" -v b="$block" -v side="$skewedSide" '
        $1 >= from + 3 && $1 < from + 8 { early += $2; earlyCount++; earlyTime += $1 }
        $1 > to - 5 { late += $2; lateCount++; lateTime += $1 }
        END {
            if (earlyCount == 0 || lateCount == 0) { print "no level readings"; exit 1 }
            seconds = lateTime / lateCount - earlyTime / earlyCount
            moved = late / lateCount - early / earlyCount
            predicted = (side == "sender" ? 1 : -1) * rate * p * 1e-6 * seconds / t * 100
            tolerance = b / t * 100 + 2
            printf "the level moved %+.1f %% in %.0f s, the drift predicts %+.1f %% (+- %.1f)\n",
                moved, seconds, predicted, tolerance
            difference = moved - predicted; if (difference < 0) difference = -difference
            exit difference > tolerance }' || fail "the level did not move as the drift predicts"
}

"check_$( [ "$driftComp" = on ] && echo compensated || echo uncompensated )"
echo "PASSED: $skewedSide $skewPpm ppm fast, drift compensation $driftComp"

#!/usr/bin/env bash
# compare --stretches on received files cut together from a sent one with sox, as a route that
# misbehaves plays it: it must find each gap and each stretch's own place in the sent audio, and
# fail on sound that is not the sent audio and on sent audio played twice.
#
#   check-stretches.sh HOST WORK
set -euo pipefail
host=$1 work=$2
mkdir -p "$work"
cd "$work"
rm -f ./*.wav
sox -R -n -r 48000 -b 24 -c 2 sent.wav synth 3 pinknoise gain -12
# Pieces: the sent audio's seconds [0, 1), [1.5, 2.5) and [0.5, 0.75); silence; other noise.
sox sent.wav first.wav trim 0 1
sox sent.wav later.wav trim 1.5 1
sox sent.wav again.wav trim 0.5 0.25
sox -n -r 48000 -b 24 -c 2 silence.wav trim 0 0.3
sox -R -n -r 48000 -b 24 -c 2 other.wav synth 0.1 whitenoise gain -12

failures=0
# check NAME EXPECTED_STATUS PATTERN... : the report on NAME.wav (made from the pieces) exits with
# the status and holds every pattern.
check()
{
    local name=$1 expected=$2
    shift 2
    local status=0
    "$host" compare sent.wav "$name.wav" --stretches > "$name.txt" 2>&1 || status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAILED: $name: exit status $status, not $expected"
        failures=$(( failures + 1 ))
    fi
    local pattern
    for pattern in "$@"; do
        if ! grep -Eq "$pattern" "$name.txt"; then
            echo "FAILED: $name: no line matches /$pattern/"
            failures=$(( failures + 1 ))
        fi
    done
    cat "$name.txt"
}

# A dropout then a skip, framed by silence: two segments at their own lags, gaps in frames.
sox silence.wav first.wav silence.wav later.wav silence.wav skipped.wav
check skipped 0 "^gap 0 14400 lead$" "^gap 62400 14400 inside$" "^gap 124800 14400 tail$" \
    "^segment 14400 48000 0$" "^segment 76800 48000 72000$" \
    "2 segments, 3 gaps, 0 unmatched frames, 0 replayed frames"
# A skip with no silence between: one stretch of sound, two lags.
sox first.wav later.wav joined.wav
check joined 0 "^segment 0 48000 0$" "^segment 48000 48000 72000$" "0 gaps"
# A stale stretch played again after the stream went on: counted as replayed.
sox first.wav again.wav later.wav replayed.wav
check replayed 1 "^segment 48000 12000 24000$" "12000 replayed frames"
# Sound that is not the sent audio: counted as unmatched.
sox first.wav other.wav later.wav foreign.wav
check foreign 1 "4800 unmatched frames"
# Nothing but silence: no segment is a failure.
cp silence.wav silent.wav
check silent 1 "0 segments"

[ "$failures" -eq 0 ] || exit 1
echo "PASSED"

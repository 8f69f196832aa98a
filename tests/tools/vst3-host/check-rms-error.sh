#!/usr/bin/env bash
# compare --max-rms-error on received files cut together from a sent one with sox, as a lossy
# route plays it: the error counts from the route's start (the received file's first sound at the
# lag), so that sent audio that never played before it is no error, while a gap inside the stream
# is one, and a start that leaves less than --min-seconds of the sent audio fails.
#
#   check-rms-error.sh HOST WORK
set -euo pipefail
host=$1 work=$2
mkdir -p "$work"
cd "$work"
rm -f ./*.wav
sox -R -n -r 48000 -b 24 -c 2 sent.wav synth 3 pinknoise gain -12
sox -n -r 48000 -b 24 -c 2 lead.wav trim 0 0.5
sox -n -r 48000 -b 24 -c 2 long-lead.wav trim 0 2
sox -n -r 48000 -b 24 -c 2 gap.wav trim 0 0.05

failures=0
# check NAME EXPECTED_STATUS PATTERN...: compare of NAME.wav, 2 s at least, exits with the status
# and prints a line matching each pattern.
check()
{
    local name=$1 expected=$2
    shift 2
    local status=0
    "$host" compare sent.wav "$name.wav" --min-seconds 2 --max-rms-error 1e-6 > "$name.txt" 2>&1 ||
        status=$?
    cat "$name.txt"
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
}

# The whole sent audio after a wait.
sox lead.wav sent.wav whole.wav
check whole 0 "^lag 24000 samples.*RMS error 0\.000e\+00 over 139200 frames"
# The route started 0.3 s into the sent audio: the error counts from there.
sox sent.wav late-part.wav trim 0.3
sox lead.wav late-part.wav late.wav
check late 0 "^lag 9600 samples.*RMS error 0\.000e\+00 over 124800 frames"
# The sender played 0.35 s before the receiver began its file: the file starts inside the sent
# audio, a lag below 0.
sox sent.wav ahead.wav trim 0.35
check ahead 0 "^lag -16800 samples.*RMS error 0\.000e\+00 over 122400 frames"
# A gap of 50 ms inside the stream, at the stream's own times: an error.
sox sent.wav before-gap.wav trim 0.3 1
sox sent.wav after-gap.wav trim 1.35
sox lead.wav before-gap.wav gap.wav after-gap.wav gapped.wav
check gapped 1 "^lag 9600 samples" "RMS error above"
# Started 1.5 s in, after a longer wait: less than 2 s of the sent audio arrived.
sox sent.wav short-part.wav trim 1.5
sox long-lead.wav short-part.wav short.wav
check short 1 "^lag 24000 samples.*over 67200 frames" "for less than 2 s"

[ "$failures" -eq 0 ] || exit 1
echo "PASSED"

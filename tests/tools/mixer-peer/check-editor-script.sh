#!/bin/sh
# The mixer peer's editor mode over the shipped default skin, without a route: the user's typing
# in the nickname box reaches the mixer's "Nickname" and the status lines show it, the picture of
# the editor is written; a click on an id no shown control is bound to, and a step after the run's
# end, each fail the run with the step named.
#
#   check-editor-script.sh PEER WORK
set -u
peer=$1 work=$2
mkdir -p "$work"
rm -f "$work"/*.png "$work"/*.log
# The product makes its documents and settings folders: in the test's folder, not the user's.
export XDG_DOCUMENTS_DIR="$work/documents" XDG_CONFIG_HOME="$work/config"
fail()
{
    cat "$work/run.log"
    echo "FAILED: $*"
    exit 1
}

timeout 60 "$peer" editor-receive "$work/received.wav" --seconds 2 \
    --ui 0.2:click:dsp.input_string9 --ui 0.4:key:Control+A --ui 0.6:type:typed-name \
    --ui 0.8:key:Return --ui "end:picture:$work/editor.png" --show dsp.input_string9 \
    > "$work/run.log" 2>&1 || fail "the run exited with $?"
grep -q '^2\.0 s: editor shows, dsp.input_string9 "typed-name"' "$work/run.log" ||
    fail "the typed nickname is not what the editor shows"
[ -s "$work/editor.png" ] || fail "no picture of the editor"

timeout 60 "$peer" editor-receive "$work/received.wav" --seconds 1 \
    --ui 0.2:click:dsp.no_such_id > "$work/run.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a click on nothing exited with $status"
grep -q "^ui 0\.[0-9] s: click dsp.no_such_id: no shown widget of the editor is bound to it" \
    "$work/run.log" || fail "the click on nothing is not reported"

timeout 60 "$peer" editor-receive "$work/received.wav" --seconds 1 --ui 5:key:Tab \
    > "$work/run.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a step after the end exited with $status"
grep -q "the step at 5\.0 s is not run: the run has ended" "$work/run.log" ||
    fail "the step after the end is not reported"
echo "PASSED"

#!/usr/bin/env bash
# Writes the factory presets of PluginsFilters/Resources/Presets with the product itself: each
# preset is the state of a fresh instance of the built bundle after the offline host set the
# parameters listed below by their titles, as the host saves it, less the host state's 4-byte
# length. Run after a build, from anywhere:
#
#   PluginsFilters/tools/make-factory-presets.sh [BUILD_FOLDER]
#
# A preset's name is its file name, which the script also writes as the name the preset carries;
# its folder is its submenu in the presets menu. Who an instance is and where it sends (the
# nickname and the busses' host names, the strings a preset's load keeps) are left out: a factory
# preset carries no one's identity, nor the editor's state of the instance that made it.
#
# A receiving bus keeps receive_buffer samples (below) in store against the scheduling of a busy
# computer: with none, 1,024 or 4,096, eight instances on one loaded computer heard drop-outs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
host="$build/tools/vst3-host/corvex-vst3-host"
bundle="$build/VX Corvex VST3.vst3"
presets="$root/PluginsFilters/Resources/Presets"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sox -q -n -r 48000 -b 24 -c 2 "$work/silence.wav" trim 0 0.1

receive_buffer=8192

# strip_identity FILE NAME: the preset named NAME, without the strings locked against presets
# and without the editor's state.
strip_identity()
{
    python3 - "$1" "$2" <<'PYTHON'
import re
import sys

path, name = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8") as file:
    text = file.read()
head, strings, tail = re.match(r"(.*?)(<inputStrings\b.*?</inputStrings>)(.*)", text, re.S).groups()
locked = set(re.findall(r'<(s\d+)\.meta locked="1"/>', strings))
for entry in locked:
    strings = re.sub(r" %s=\"[^\"]*\"" % entry, "", strings)
    strings = strings.replace('<%s.meta locked="1"/>' % entry, "")
# The editor's state (its skin, the page shown) is the user's, not the preset's.
tail = re.sub(r"<GUI\b.*?</GUI>|<GUI\b[^>]*/>", "", tail, flags=re.S)
escaped = name.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")
head = re.sub(r'progName="[^"]*"', 'progName="%s"' % escaped, head, count=1)
with open(path, "w", encoding="utf-8") as file:
    file.write(head + strings + tail)
PYTHON
}

# make_preset FILE NAME=VALUE...
make_preset()
{
    local file="$presets/$1"
    shift
    local sets=()
    local assignment
    for assignment in "$@"; do
        sets+=(--set "$assignment")
    done
    HOME="$work" "$host" "$bundle" process "$work/silence.wav" "$work/out.wav" "${sets[@]}" \
        --save-state "$work/state" >/dev/null
    mkdir -p "$(dirname "$file")"
    tail -c +5 "$work/state" > "$file"
    strip_identity "$file" "$(basename "$file" .preset)"
    echo "$file"
}

rm -rf "$presets"

# Two computers: this instance sends its input over the network on bus 1 to an instance on
# another computer (type that computer's name into bus 1's Hostname), and still hears itself.
make_preset "Two Computers/Send to Another Computer.preset" \
    "Busses=2" "B1 Scope=Network" "B1 Send=On" "B1 Compression=Lossless"
# ...and the instance on that other computer plays what bus 1 receives into its master.
make_preset "Two Computers/Receive from Another Computer.preset" \
    "Busses=2" "B1 Scope=Network" "B1 Receive =On" "B1 Rcv Buffer=$receive_buffer" \
    "IN1->Others=Off"

# One computer: four tracks each send their input to one mixing instance, on ports 8010 to 8040,
# and keep it out of their own outputs; the mixing instance receives them on busses 1 to 4.
make_preset "One Computer/Mix of Four Tracks.preset" \
    "Busses=5" "IN1->Others=Off" \
    "B1 Scope=Local Machine" "B1 Receive =On" "B1 Rcv Buffer=$receive_buffer" \
    "B2 Scope=Local Machine" "B2 Receive =On" "B2 Rcv Buffer=$receive_buffer" \
    "B3 Scope=Local Machine" "B3 Receive =On" "B3 Rcv Buffer=$receive_buffer" \
    "B4 Scope=Local Machine" "B4 Receive =On" "B4 Rcv Buffer=$receive_buffer"
for track in 1 2 3 4; do
    make_preset "One Computer/Track $track to the Mix.preset" \
        "Busses=2" "IN1->Me=Off" "B1 Scope=Local Machine" "B1 Send=On" \
        "B1 Send Port=$((8000 + 10 * track))"
done

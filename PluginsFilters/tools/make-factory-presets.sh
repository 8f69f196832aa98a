#!/usr/bin/env bash
# Writes the factory presets of PluginsFilters/Resources/Presets with the product itself: each
# preset is the state of a fresh instance of the built bundle after the offline host set the
# parameters listed below by their titles, as the host saves it, less the host state's 4-byte
# length. Run after a build, from anywhere:
#
#   PluginsFilters/tools/make-factory-presets.sh [BUILD_FOLDER]
#
# A preset's name is its file name; its folder is its submenu in the presets menu.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
host="$build/tools/vst3-host/corvex-vst3-host"
bundle="$build/VX Corvex VST3.vst3"
presets="$root/PluginsFilters/Resources/Presets"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sox -q -n -r 48000 -b 24 -c 2 "$work/silence.wav" trim 0 0.1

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
    echo "$file"
}

rm -rf "$presets"

# Two computers: this instance sends its input over the network on bus 1 to an instance on
# another computer (type that computer's name into bus 1's Hostname), and still hears itself.
make_preset "Two Computers/Send to Another Computer.preset" \
    "Busses=2" "B1 Scope=Network" "B1 Send=On" "B1 Compression=Lossless"
# ...and the instance on that other computer plays what bus 1 receives into its master.
make_preset "Two Computers/Receive from Another Computer.preset" \
    "Busses=2" "B1 Scope=Network" "B1 Receive =On" "IN1->Others=Off"

# One computer: four tracks each send their input to one mixing instance, on ports 8010 to 8040,
# and keep it out of their own outputs; the mixing instance receives them on busses 1 to 4.
make_preset "One Computer/Mix of Four Tracks.preset" \
    "Busses=5" "IN1->Others=Off" \
    "B1 Scope=Local Machine" "B1 Receive =On" "B2 Scope=Local Machine" "B2 Receive =On" \
    "B3 Scope=Local Machine" "B3 Receive =On" "B4 Scope=Local Machine" "B4 Receive =On"
for track in 1 2 3 4; do
    make_preset "One Computer/Track $track to the Mix.preset" \
        "Busses=2" "IN1->Me=Off" "B1 Scope=Local Machine" "B1 Send=On" \
        "B1 Send Port=$((8000 + 10 * track))"
done

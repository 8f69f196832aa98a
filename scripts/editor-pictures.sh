#!/usr/bin/env bash
# The pictures of the editor's pages that the README and the user manual show, taken from a real
# route on this computer: the product's editor on the headless desktop (corvex-mixer-peer's editor
# modes) set up by clicks and typing as a user does, with another product instance at the other
# end over TCP on loopback, on a port free when the script runs.
#
#   ./scripts/editor-pictures.sh [FOLDER]
#
# Needs a build folder ($CORVEX_BUILD, or build/) with corvex-mixer-peer built, and sox. Writes
# into FOLDER, docs/ by default: editor-network.png (the sending end: "Stage" has reached
# "Mixer"), editor-network-receiver.png (the receiving end: "Mixer" plays "Stage"), and the
# receiving end's other pages, editor-bus-mix.png, editor-master-aux.png and editor-macros.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVEX_BUILD:-$root/build}"
folder="$(cd "${1:-$root/docs}" && pwd)"
peer="$build/tools/mixer-peer/corvex-mixer-peer"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sox -n -r 48000 -b 24 -c 2 "$work/tone.wav" synth 14 sine 440 vol 0.3
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"

# The editor at 100 %: the nickname box, the NETWORK tab, bus 1's TO HOST box, its send PORT
# field (a double click opens its typing box), SEND, RECEIVE, its receive PORT and BUFFER (SMP).
nickname=288,29
network=242,62
busMix=392,62
masterAux=542,62
macros=692,62
toHost=270,155
sendPort=390,155
send=163,147
receive=163,185
receivePort=230,193
receiveBuffer=303,193
named=(--ui 0.5:click:$nickname --ui 0.6:key:Control+A)

# The sending end, with a plain receiver at the other end.
"$peer" receive "$work/received.wav" --port "$port" --seconds 14 --nickname Mixer \
    >"$work/receiver.log" 2>&1 &
receiver=$!
sleep 1
"$peer" editor-send "$work/tone.wav" --seconds 9 "${named[@]}" --ui 0.7:type:Stage \
    --ui 0.8:key:Return --ui 1:click:$network --ui 1.5:click:$toHost --ui 1.6:type:127.0.0.1 \
    --ui 1.7:key:Return --ui 2:doubleclick:$sendPort --ui 2.2:key:Control+A \
    --ui 2.3:type:"$port" --ui 2.4:key:Return --ui 2.8:click:$send \
    --ui 7:picture:"$folder/editor-network.png" >"$work/sender-editor.log"
wait "$receiver"

# The receiving end, with a plain sender, keeping the buffer of the factory presets that receive.
"$peer" send "$work/tone.wav" --to "127.0.0.1:$port" --seconds 14 --nickname Stage \
    >"$work/sender.log" 2>&1 &
sender=$!
"$peer" editor-receive "$work/received.wav" --seconds 12 "${named[@]}" --ui 0.7:type:Mixer \
    --ui 0.8:key:Return --ui 1:click:$network --ui 1.5:doubleclick:$receivePort \
    --ui 1.7:key:Control+A --ui 1.8:type:"$port" --ui 1.9:key:Return \
    --ui 2:doubleclick:$receiveBuffer --ui 2.2:key:Control+A --ui 2.3:type:8192 --ui 2.4:key:Return \
    --ui 2.8:click:$receive \
    --ui 8:picture:"$folder/editor-network-receiver.png" \
    --ui 8.5:click:$busMix --ui 9:picture:"$folder/editor-bus-mix.png" \
    --ui 9.5:click:$masterAux --ui 10:picture:"$folder/editor-master-aux.png" \
    --ui 10.5:click:$macros --ui 11:picture:"$folder/editor-macros.png" >"$work/receiver-editor.log"
wait "$sender" || true
echo "Wrote the pictures of the editor's pages into $folder"

#!/usr/bin/env python3
"""Expands the mixer's published tables (parameters, strings, custom properties, outputs) into
the row-by-row fixtures that the mixer's tests compare against.

Run from the repository root:
    python3 tests/PluginsFilters/tools/make_net_mixer_fixture.py tests/fixtures/mixer

Each parameter row: index, name (spaces kept exactly, shown between '|'), kind (boolean,
integer, real, trigger), minimum, maximum, default and the text the default shows. Written
from the tables, not from the mixer's code, so that a reordered or renamed entry fails.
"""
import os
import sys

OFF_ON = ["Off", "On"]
OFF_ARMED = ["Off", "Armed"]
FADER_DEFAULT_TEXT = "+0.0"  # the fader shows its linear 1 in dB


def boolean(name, default=0, texts=OFF_ON):
    return (name, "boolean", 0, 1, default, texts[default])


def integer(name, lo, hi, default, text):
    return (name, "integer", lo, hi, default, text)


def real(name, lo, hi, default, text):
    return (name, "real", lo, hi, default, text)


def slot_bypasses(prefix):
    return [boolean(prefix + "Bypass %d" % k, 0, ["Active", "Bypassed"]) for k in range(1, 5)]


def trim(prefix):
    return real(prefix + "Trim", -40, 40, 0, "+0.00")


def pan(prefix):
    return real(prefix + "Pan", -100, 100, 0, "+0")


def gain(prefix):
    return real(prefix + "Gain", 0, 10, 1, FADER_DEFAULT_TEXT)


def strip_rows(n):
    p = "IN%d " % n
    channel_texts = ["None"] + ["Channel %d" % c for c in range(1, 5)]
    return ([integer(p + "Channels", 1, 2, 2, "Stereo"),
             integer(p + "Left Input", -1, 3, 0, channel_texts[0 + 1]),
             integer(p + "Right Input", -1, 3, 1, channel_texts[1 + 1]),
             trim(p)] + slot_bypasses(p) +
            [boolean(p + "Arm", 0, OFF_ARMED), pan(p), gain(p),
             boolean(p + "Mute"), boolean(p + "Solo"), real(p + "Reserved", 0, 1, 0, "0.00")])


def bus_rows(b):
    p = "B%d " % b
    port = 8000 + 10 * b
    return ([integer(p + "Scope", 1, 2, 2, "Network"),
             boolean(p + "Send"),
             integer(p + "Send Port", 0, 65535, port, str(port)),
             real(p + "Send Packet", 0, 4096, 0, "auto"),
             integer(p + "Compression", 0, 5, 0, "None"),
             boolean(p + "Receive"),
             integer(p + "Rcv Port", 0, 65535, port, str(port)),
             real(p + "Rcv Buffer", 0, 20480, 0, "none"),
             boolean(p + "Drift Comp", 1),
             (p + "Dropouts Reset", "trigger", 0, 1, 0, "0"),
             boolean(p + "UPnP Redirect"),
             integer(p + "Send Clock", 0, 3, 0, "Off"),
             trim(p), boolean(p + "Arm", 0, OFF_ARMED)] + slot_bypasses(p) +
            [pan(p), gain(p), boolean(p + "Mute"), boolean(p + "Solo"),
             real(p + "Reserved1", 0, 1, 0, "0.00")])


def params():
    rows = [boolean("Spillover"), boolean("Multicore"), integer("Inputs", 1, 8, 1, "1 strip")]
    for n in range(1, 9):
        rows += strip_rows(n)
    rows += [trim("Self "), boolean("Self Arm", 0, OFF_ARMED)] + slot_bypasses("Self ")
    rows += [pan("Self "), gain("Self "), boolean("Self Mute"), boolean("Self Solo"),
             real("Self Reserved", 0, 1, 0, "0.00"),
             integer("Resampling", 0, 2, 0, "Fast"), integer("Busses", 1, 8, 2, "2 busses")]
    for b in range(1, 8):
        rows += bus_rows(b)
    rows += slot_bypasses("Master ")
    rows += [real("Master Spread", 0, 100, 100, "100"), gain("Master "), boolean("Master Mute"),
             boolean("Master Limiter", 1)]
    rows += [real("Macro %02d" % c, 0, 100, 0, "0.0") for c in range(1, 41)]
    rows += [integer("Aux Output", 0, 1, 0, "Aux Disabled")] + slot_bypasses("Aux ")
    rows += [real("Aux Spread", 0, 100, 100, "100"), gain("Aux "), boolean("Aux Mute"),
             boolean("Aux Limiter", 1), boolean("Aux Arm", 0, OFF_ARMED)]
    for n in range(1, 9):
        rows += [boolean("IN%d->Me" % n, 1), boolean("IN%d->Others" % n, 1)]
    for m in range(1, 9):
        rows += [boolean("B%d->Master" % m, 1), boolean("B%d->Aux" % m, 0)]
    rows += [integer("Master Clock", -2, 6, -2, "None"), boolean("Latency Comp")]
    rows += [boolean("IN%d Timing" % n, 0, ["Live", "Synced"]) for n in range(1, 9)]
    return rows


def strings():
    rows = [("File", "IN%d " % n) for n in range(1, 9)]
    rows += [("File", "Self"), ("Nickname", "YOUR NAME")]
    for b in range(1, 8):
        rows += [("Hostname", ""), ("File", "B%d " % b)]
    return rows


def properties():
    # The slot chains' own slot properties carry the chain's prefix before their own names.
    rows = []
    for n in range(1, 9):
        rows += ["IN%d " % n] * 4
    rows += ["Self "] * 4
    for b in range(1, 8):
        rows += ["B%d " % b] * 4
    rows += ["Master "] * 4 + ["Params Map", "MIDI Map", "Self"] + ["Aux "] * 4
    return rows


def outputs():
    meter = ["Peak(1)", "Peak Hold(1)", "Peak(2)", "Peak Hold(2)"]
    first = ["B%d Latency" % b for b in range(1, 8)]
    second = meter * 16 + ["Attenuation"] + meter + ["Attenuation"] + meter
    # The busses' receive read-outs, for the skins: appended, so that the rows above keep their
    # indices.
    readouts = ["Buffer Level", "Drop Outs", "Drift", "MIDI Activity", "uPnP Status",
                "Network Latency"]
    for b in range(1, 8):
        second += ["B%d %s" % (b, name) for name in readouts]
    # Then how far each bus's routes have come, each bus's send latency, and whether each
    # chain's recorder writes a take.
    for b in range(1, 8):
        second += ["B%d Send State" % b, "B%d Receive State" % b]
    second += ["B%d Send Latency" % b for b in range(1, 8)]
    chains = ["IN%d" % n for n in range(1, 9)] + ["Self"] + ["B%d" % b for b in range(1, 8)]
    second += ["%s Recording" % chain for chain in chains + ["Master", "Aux"]]
    texts = []
    for b in range(1, 8):
        texts += ["Sending To", "B%d Receiving From" % b, "B%d External IP" % b]
    texts += ["File Path"]
    return first, second, texts


def number(value):
    return ("%g" % value)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/mixer"
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "net-mixer-params.tsv"), "w") as out:
        for index, (name, kind, lo, hi, default, text) in enumerate(params()):
            out.write("%d\t|%s|\t%s\t%s\t%s\t%s\t|%s|\n" % (index, name, kind, number(lo),
                                                        number(hi), number(default), text))
    with open(os.path.join(folder, "net-mixer-strings.tsv"), "w") as out:
        for index, (name, default) in enumerate(strings()):
            out.write("%d\t|%s|\t|%s|\n" % (index, name, default))
    with open(os.path.join(folder, "net-mixer-properties.tsv"), "w") as out:
        for index, name in enumerate(properties()):
            out.write("%d\t|%s|\n" % (index, name))
    first, second, texts = outputs()
    with open(os.path.join(folder, "net-mixer-outputs.tsv"), "w") as out:
        for group, names in (("first", first), ("second", second), ("string", texts)):
            for index, name in enumerate(names):
                out.write("%s\t%d\t|%s|\n" % (group, index, name))


if __name__ == "__main__":
    main()

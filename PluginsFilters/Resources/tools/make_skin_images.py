#!/usr/bin/env python3
"""Draws the pictures of the default skin as SVG files: knob and button film strips, the fader,
the meters, the LEDs, the tab backgrounds and the header buttons (greyed ones included). Flat shapes in the skin's
palette; every picture is written from the numbers below, so that a change of size or colour is
made here and the files are made again.

Run from the repository root:
    python3 PluginsFilters/Resources/tools/make_skin_images.py PluginsFilters/Resources/Skins/images
"""
import math
import os
import sys

# The palette, shared with the skin's colours (default/colors.xml).
PANEL = "#262C33"
CONTROL = "#323A44"
CONTROL_EDGE = "#46515E"
TRACK = "#15191D"
TEXT = "#D6DCE3"
DIM = "#7D8894"
# A greyed icon button's mark, edge and fill: at most half as bright as a lit one's, a shade
# darker than the header's buttons, so that a button that cannot run shows it plainly.
GREYED = "#59626D"
GREYED_EDGE = "#343C46"
ACCENT = "#4FA3D9"
GREEN = "#4DB36E"
AMBER = "#E0A030"
RED = "#D9534A"
YELLOW = "#D9C040"
# The fills of the lit buttons, dark enough for their white names (contrast 4.9:1 to 5.0:1 with
# the skin's bright text, #F2F5F8); their edges keep the bright colour.
ON_BLUE = "#2B6E9E"
ON_GREEN = "#2B7846"
ON_AMBER = "#8B631E"
ON_RED = "#B4453D"
ON_YELLOW = "#776A23"

KNOB_FRAMES = 65
# The knobs turn from -135 to +135 degrees, 0 pointing up.
KNOB_SWEEP = 135.0


def svg(width, height, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" '
            'viewBox="0 0 %g %g">\n%s</svg>\n' % (width, height, width, height, body))


def polar(cx, cy, radius, degrees):
    radians = math.radians(degrees - 90.0)
    return cx + radius * math.cos(radians), cy + radius * math.sin(radians)


def arc(cx, cy, radius, start, end, colour, width):
    if abs(end - start) < 0.01:
        return ""
    if end < start:
        start, end = end, start
    x0, y0 = polar(cx, cy, radius, start)
    x1, y1 = polar(cx, cy, radius, end)
    large = 1 if end - start > 180.0 else 0
    return ('<path d="M %.3f %.3f A %.3f %.3f 0 %d 1 %.3f %.3f" fill="none" stroke="%s" '
            'stroke-width="%g" stroke-linecap="round"/>\n'
            % (x0, y0, radius, radius, large, x1, y1, colour, width))


def knob_frame(side, top, position, bipolar):
    """One knob picture at position 0..1: a track ring, the value arc and a pointer."""
    cx, cy = side / 2.0, top + side / 2.0
    ring = side / 2.0 - 3.0
    angle = -KNOB_SWEEP + 2.0 * KNOB_SWEEP * position
    origin = 0.0 if bipolar else -KNOB_SWEEP
    body = arc(cx, cy, ring, -KNOB_SWEEP, KNOB_SWEEP, TRACK, 3.0)
    body += arc(cx, cy, ring, origin, angle, ACCENT, 3.0)
    body += '<circle cx="%.3f" cy="%.3f" r="%.3f" fill="%s" stroke="%s" stroke-width="1"/>\n' % (
        cx, cy, ring - 4.0, CONTROL, CONTROL_EDGE)
    px, py = polar(cx, cy, ring - 5.5, angle)
    qx, qy = polar(cx, cy, (ring - 4.0) * 0.25, angle)
    body += ('<line x1="%.3f" y1="%.3f" x2="%.3f" y2="%.3f" stroke="%s" stroke-width="2" '
             'stroke-linecap="round"/>\n' % (qx, qy, px, py, TEXT))
    return body


def knob_strip(side, bipolar):
    body = "".join(knob_frame(side, frame * side, frame / (KNOB_FRAMES - 1.0), bipolar)
                   for frame in range(KNOB_FRAMES))
    return svg(side, side * KNOB_FRAMES, body)


def rounded(x, y, width, height, radius, fill, stroke=None):
    edge = ' stroke="%s" stroke-width="1"' % stroke if stroke else ""
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" ry="%g" fill="%s"%s/>\n'
            % (x, y, width, height, radius, radius, fill, edge))


def toggle_strip(width, height, on_colour, on_fill=None):
    """Two frames: off (a dark key) and on (edged with the colour, filled with on_fill or the
    colour itself)."""
    off = rounded(0.5, 0.5, width - 1, height - 1, 3, CONTROL, CONTROL_EDGE)
    on = rounded(0.5, height + 0.5, width - 1, height - 1, 3, on_fill or on_colour, on_colour)
    return svg(width, 2 * height, off + on)


def key(width, height, fill, edge):
    return svg(width, height, rounded(0.5, 0.5, width - 1, height - 1, 3, fill, edge))


def led_strip(side, colours):
    body = ""
    for frame, colour in enumerate(colours):
        c = side / 2.0
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="1"/>\n' % (
            c, frame * side + c, c - 1.5, colour, TRACK)
    return svg(side, side * len(colours), body)


def tab_strip(width, height):
    off = '<rect x="0" y="0" width="%g" height="%g" fill="%s"/>\n' % (width, height, PANEL)
    on = ('<rect x="0" y="%g" width="%g" height="%g" fill="%s"/>\n'
          '<rect x="0" y="%g" width="%g" height="3" fill="%s"/>\n'
          % (height, width, height, CONTROL, 2 * height - 3, width, ACCENT))
    return svg(width, 2 * height, off + on)


def fader_track(width, height, margin, groove=TRACK):
    cx = width / 2.0
    body = '<rect x="%g" y="%g" width="4" height="%g" rx="2" fill="%s"/>\n' % (
        cx - 2, margin, height - 2 * margin, groove)
    # Marks every eighth of the travel, longer at the ends.
    for step in range(9):
        y = margin + (height - 2 * margin) * step / 8.0
        half = 9 if step in (0, 8) else 6
        body += ('<line x1="%g" y1="%.2f" x2="%g" y2="%.2f" stroke="%s" stroke-width="1"/>\n'
                 % (cx - 4 - half, y, cx - 4, y, CONTROL_EDGE))
        body += ('<line x1="%g" y1="%.2f" x2="%g" y2="%.2f" stroke="%s" stroke-width="1"/>\n'
                 % (cx + 4, y, cx + 4 + half, y, CONTROL_EDGE))
    return svg(width, height, body)


def fader_cap(width, height):
    body = rounded(0.5, 0.5, width - 1, height - 1, 2, "#5A6673", "#7A8694")
    body += '<rect x="2" y="%g" width="%g" height="2" fill="%s"/>\n' % (
        height / 2.0 - 1, width - 4, TEXT)
    return svg(width, height, body)


def meter_fill(width, height, horizontal):
    """Green to amber to red along the travel (0 dB at the far end)."""
    if horizontal:
        gradient = '<linearGradient id="g" x1="0" y1="0" x2="1" y2="0">'
    else:
        gradient = '<linearGradient id="g" x1="0" y1="1" x2="0" y2="0">'
    gradient += ('<stop offset="0" stop-color="%s"/><stop offset="0.75" stop-color="%s"/>'
                 '<stop offset="0.9" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                 '</linearGradient>' % (GREEN, GREEN, AMBER, RED))
    return svg(width, height, '<defs>%s</defs>\n<rect x="0" y="0" width="%g" height="%g" '
               'fill="url(#g)"/>\n' % (gradient, width, height))


def solid(width, height, colour):
    return svg(width, height, '<rect x="0" y="0" width="%g" height="%g" fill="%s"/>\n' % (
        width, height, colour))


def empty(width, height):
    return svg(width, height, "")


def icon_button(width, height, fill, edge, icon):
    return svg(width, height, rounded(0.5, 0.5, width - 1, height - 1, 3, fill, edge) + icon)


def triangle(width, height, pointing, colour=TEXT):
    cx, cy = width / 2.0, height / 2.0
    if pointing == "left":
        points = (cx + 3, cy - 5, cx + 3, cy + 5, cx - 4, cy)
    elif pointing == "right":
        points = (cx - 3, cy - 5, cx - 3, cy + 5, cx + 4, cy)
    else:
        points = (cx - 4, cy - 2, cx + 4, cy - 2, cx, cy + 3)
    return '<polygon points="%g,%g %g,%g %g,%g" fill="%s"/>\n' % (points + (colour,))


def curved_arrow(width, height, mirrored, colour=TEXT):
    """An arc with a head: undo (pointing left), redo (mirrored)."""
    sign = -1 if mirrored else 1
    cx, cy = width / 2.0, height / 2.0 + 2
    path = ('<path d="M %g %g A 5 5 0 1 %d %g %g" fill="none" stroke="%s" stroke-width="1.6"/>\n'
            % (cx + sign * 5, cy, 1 if mirrored else 0, cx - sign * 4, cy - 3, colour))
    hx, hy = cx - sign * 4, cy - 3
    head = '<polygon points="%g,%g %g,%g %g,%g" fill="%s"/>\n' % (
        hx - sign * 3, hy - 3, hx + sign * 2, hy - 2.5, hx - sign * 1, hy + 2, colour)
    return path + head


def pictures():
    files = {
        "knob.svg": knob_strip(34, False),
        "knob_centre.svg": knob_strip(34, True),
        "knob_macro.svg": knob_strip(44, False),
        "fader_track.svg": fader_track(30, 168, 7),
        # The part below the cap: the same track with the groove lit.
        "fader_track_selected.svg": fader_track(30, 168, 7, ACCENT),
        "fader_cap.svg": fader_cap(26, 14),
        "meter_bg.svg": solid(5, 168, TRACK),
        "meter_fill.svg": meter_fill(5, 168, False),
        "meter_empty.svg": empty(5, 168),
        "meter_hold.svg": solid(5, 2, TEXT),
        "cpu_bg.svg": solid(60, 6, TRACK),
        "cpu_fill.svg": meter_fill(60, 6, True),
        "gr_bg.svg": solid(150, 6, TRACK),
        "gr_fill.svg": solid(150, 6, AMBER),
        "led_status.svg": led_strip(12, [CONTROL_EDGE, AMBER, GREEN, RED]),
        "led_activity.svg": led_strip(12, [CONTROL_EDGE, GREEN]),
        "led_mapped.svg": led_strip(10, [CONTROL_EDGE, ACCENT]),
        "tab.svg": tab_strip(150, 30),
        "arrow_down.svg": svg(9, 6, '<polygon points="0,0 9,0 4.5,5" fill="%s"/>\n' % DIM),
    }
    # The on/off buttons the skin uses: (size, colour) with the size's width and height.
    sizes = {"strip": (36, 18), "wide": (56, 18), "slot": (18, 18), "net": (62, 20),
             "small": (46, 20), "big": (96, 22)}
    colours = {"blue": ACCENT, "green": GREEN, "amber": AMBER, "red": RED, "yellow": YELLOW}
    toggles = [("strip", "amber"), ("strip", "yellow"), ("strip", "red"), ("wide", "blue"),
               ("wide", "amber"), ("slot", "amber"), ("slot", "blue"), ("net", "green"),
               ("small", "blue"), ("big", "blue")]
    fills = {"blue": ON_BLUE, "green": ON_GREEN, "amber": ON_AMBER, "red": ON_RED,
             "yellow": ON_YELLOW}
    for size, colour in toggles:
        width, height = sizes[size]
        files["toggle_%s_%s.svg" % (size, colour)] = toggle_strip(width, height, colours[colour],
                                                                  fills.get(colour))
    # Momentary keys and header buttons: normal, hover and pushed pictures.
    keys = {"key_small": (46, 20), "key_header": (66, 24)}
    for name, (width, height) in keys.items():
        files[name + ".svg"] = key(width, height, CONTROL, CONTROL_EDGE)
        files[name + "_hover.svg"] = key(width, height, "#3B4450", "#5B6878")
        files[name + "_pushed.svg"] = key(width, height, "#2A6F99", ACCENT)
    # Icon buttons: normal, hover, pushed and greyed pictures.
    marks = {"prev": lambda colour: triangle(24, 24, "left", colour),
             "next": lambda colour: triangle(24, 24, "right", colour),
             "undo": lambda colour: curved_arrow(24, 24, False, colour),
             "redo": lambda colour: curved_arrow(24, 24, True, colour)}
    for name, mark in marks.items():
        icon = mark(TEXT)
        files["icon_%s.svg" % name] = icon_button(24, 24, CONTROL, CONTROL_EDGE, icon)
        files["icon_%s_hover.svg" % name] = icon_button(24, 24, "#3B4450", "#5B6878", icon)
        files["icon_%s_pushed.svg" % name] = icon_button(24, 24, "#2A6F99", ACCENT, icon)
        files["icon_%s_disabled.svg" % name] = icon_button(24, 24, PANEL, GREYED_EDGE,
                                                           mark(GREYED))
    return files


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_skin_images.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, text in sorted(pictures().items()):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the skin that the skin reader benchmark reads: a main document with variables,
definitions and templates, including panels of nested rows and columns of widgets with a dozen
attributes each; about 5,000 elements in all. Usage: make_bench_skin.py <folder>."""

import os
import random
import sys

PANELS = 20
ROWS_PER_PANEL = 14
COLUMNS_PER_ROW = 4
WIDGETS_PER_COLUMN = 3
WIDGETS = ["KNOB", "SLIDER", "TEXT", "BUTTON", "IMAGE", "METER", "MY_KNOB", "SMALL_TEXT"]


def widget(rng, indent, panel, index):
    name = rng.choice(WIDGETS)
    attributes = [
        ("id", f"w{panel}_{index}"),
        ("param_id", f"dsp.param{index % 64}"),
        ("width", str(rng.randint(10, 200))),
        ("height", str(rng.randint(10, 80))),
        ("h_margin", "$MARGIN$"),
        ("v_margin", str(rng.randint(0, 6))),
        ("color", "$TEXT_COLOR$"),
        ("font_size", str(rng.randint(9, 16))),
        ("text", f"Control {index}"),
        ("image", "$IMAGES$knob.png"),
        ("tooltip", f"Sets parameter {index % 64} of panel {panel}"),
        ("opacity", f"{rng.random():.3f}"),
    ]
    text = " ".join(f'{key}="{value}"' for key, value in attributes)
    return f"{indent}<{name} {text}/>\n"


def panel(rng, number):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>\n', f'<PANEL id="panel{number}">\n']
    index = 0
    for row in range(ROWS_PER_PANEL):
        lines.append(f'  <ROW id="p{number}r{row}" spacing="$MARGIN$">\n')
        for column in range(COLUMNS_PER_ROW):
            lines.append(f'    <COLUMN id="p{number}r{row}c{column}" width="$COLUMN_WIDTH$">\n')
            for _ in range(WIDGETS_PER_COLUMN):
                lines.append(widget(rng, "      ", number, index))
                index += 1
            lines.append("    </COLUMN>\n")
        if row % 5 == 0:
            lines.append(f'    <STRIP strip_index="{row}" strip_name="Strip {row}"/>\n')
        lines.append("  </ROW>\n")
    lines.append("</PANEL>\n")
    return "".join(lines)


MAIN = """<?xml version="1.0" encoding="UTF-8"?>
<SKIN>
  <VARIABLE id="MARGIN" value="4"/>
  <VARIABLE id="TEXT_COLOR" value="#E0E0E0"/>
  <VARIABLE id="IMAGES" value="$_DIR_$images/"/>
  <VARIABLE id="COLUMN_WIDTH" formula="640/4"/>
  <DEFINE>
    <MY_KNOB base_type="KNOB" image="$IMAGES$knob.png" image_count="64" cursor="hand"/>
    <SMALL_TEXT base_type="TEXT" font_size="9" color="$TEXT_COLOR$"/>
  </DEFINE>
  <TEMPLATE id="STRIP" strip_index="0" strip_name="">
    <ROW id="strip$strip_index$">
      <TEXT text="$strip_name$" width="60"/>
      <KNOB param_id="dsp.trim$strip_index$" width="32" height="32"/>
      <METER param_id="dsp.level$strip_index$" width="8" height="32"/>
      <BUTTON param_id="dsp.mute$strip_index$" text="M"/>
    </ROW>
  </TEMPLATE>
{includes}</SKIN>
"""


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    includes = []
    for number in range(PANELS):
        name = f"panel{number}.xml"
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(panel(rng, number))
        includes.append(f'  <INCLUDE file="{name}"/>\n')
    with open(os.path.join(folder, "main.xml"), "w", encoding="utf-8") as out:
        out.write(MAIN.replace("{includes}", "".join(includes)))


if __name__ == "__main__":
    main()

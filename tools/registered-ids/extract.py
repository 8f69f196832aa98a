#!/usr/bin/env python3
"""Turns the design notes' table of registered classes into the tab-separated id table that the
tests read, so that no id is ever typed by hand. Ids are written into stored data and compared
byte for byte: they are copied exactly, the case of every hexadecimal letter included.

    python3 tools/registered-ids/extract.py NOTES EXPECTED_COUNT \
        > tests/fixtures/registered-class-ids.tsv

NOTES is a markdown file; the table is the section under the top-level heading that ends in
"Registered classes", up to the next top-level heading. EXPECTED_COUNT is the number of
registrations through the generic object factory that the notes announce. The run fails, writing
nothing to the standard output, when that count or a count stated in the notes differs from the
rows, when a row or an id is malformed, or when a (class id, interface id) pair repeats.

Output: two comment lines (the command, the column names), then one line per id, in the order
of the notes, fields separated by tabs, "-" for a field that does not apply:
  kind          factory: a registration through the generic object factory;
                plugin: an audio plug-in factory (the class is the factory type);
                query: an interface id through which objects are queried, with no factory
  interface     the interface name
  interface id
  class         the class name, template arguments written out
  class id
  display name  the name the plug-in factory reports (plugin rows only)
"""

import re
import sys
from pathlib import Path

ID_PATTERN = re.compile(
    r"\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}")
# An opening brace, 32 hexadecimal digits in groups of 8-4-4-4-12, four dashes, a closing brace.
ID_LENGTH = 38

SECTION_HEADING = re.compile(r"^# .*\bRegistered classes\s*$")
TOP_HEADING_PREFIX = "# "
BOLD_HEADING = re.compile(r"^\*\*.*\*\*$")

INTERFACE_GROUP = re.compile(
    r'^Interface `(?P<name>[^`]+)`, interface id "(?P<id>[^"]*)" '
    r"\((?P<count>\d+) registrations?\):$")
CLASS_FAMILY = re.compile(r"^`(?P<template>[^`]+)`, one class per [\w ]+? (?P<parameter>\w+):$")
SELF_GROUP_PREFIX = "Registrations whose class is also their interface"
PLUGIN_GROUP_PREFIX = "Registrations of audio plug-in factories"
PLUGIN_INTERFACE = re.compile(
    r'all under the interface id "(?P<id>[^"]*)" '
    r"\(the audio plug-in interface `(?P<name>[^`]+)`")
PLUGIN_TOTAL = re.compile(r"registers (?P<count>\d+) further factor(?:y|ies)")
OWN_PLUGIN = re.compile(
    r'^- [^`]*: factory `(?P<factory>[^`]+)`, plug-in class id "(?P<id>[^"]*)";?$')
EFFECT_PLUGINS = re.compile(
    r"^- the (?P<count>\d+) built-in effects?, each through `(?P<template>[^`]+)`")
QUERY_GROUP_PREFIX = "Interface ids used to query dynamic objects"

TABLE_SEPARATOR = re.compile(r"^\|(\s*:?-+:?\s*\|)+$")
NAME_CELL = re.compile(r"^`(?P<name>[^`]+)`$")
DESCRIBED_NAME_CELL = re.compile(r"^`(?P<name>[^`]+)`(?: \(.*\))?$")
QUOTED_CELL = re.compile(r'^"(?P<text>[^"]*)"$')

CLASS_HEADER = ["Class", "Class id"]
SELF_HEADER = ["Class and interface", "Id"]
QUERY_HEADER = ["Interface", "Interface id"]
PLUGIN_HEADER_START = ["Display name", "Plug-in class id"]

ABSENT = "-"
COLUMNS = ["kind", "interface", "interface id", "class", "class id", "display name"]
INPUT_OUTSIDE_REPOSITORY = "<design notes file>"


class NotesError(Exception):
    """A fault in the notes, reported with the line where it was found."""

    def __init__(self, line_number, message):
        super().__init__(message if line_number is None else f"line {line_number}: {message}")


def check_id(line_number, text, what):
    if len(text) != ID_LENGTH or not ID_PATTERN.fullmatch(text):
        raise NotesError(line_number, f'{what} "{text}" is not a {ID_LENGTH}-character brace GUID')
    return text


def substitute(line_number, template, parameter, argument):
    """The template with its one occurrence of parameter, a whole word, replaced by argument."""
    pattern = re.compile(rf"(?<!\w){re.escape(parameter)}(?!\w)")
    if len(pattern.findall(template)) != 1:
        raise NotesError(line_number, f"`{template}` must name {parameter} exactly once")
    return pattern.sub(lambda _: argument, template)


def split_cells(line_number, line):
    if not line.endswith("|") or len(line) < 2:
        raise NotesError(line_number, "a table row must start and end with |")
    return [cell.strip() for cell in line[1:-1].split("|")]


def name_cell(line_number, cell, pattern=NAME_CELL):
    match = pattern.fullmatch(cell)
    if not match:
        raise NotesError(line_number, f"expected a name in backticks, found {cell!r}")
    return match["name"]


def id_cell(line_number, cell, what):
    match = QUOTED_CELL.fullmatch(cell)
    if not match:
        raise NotesError(line_number, f"expected a quoted {what}, found {cell!r}")
    return check_id(line_number, match["text"], what)


def quoted_cell(line_number, cell):
    match = QUOTED_CELL.fullmatch(cell)
    if not match or not match["text"]:
        raise NotesError(line_number, f"expected a quoted name, found {cell!r}")
    return match["text"]


class TableReader:
    """Reads the section line by line; groups announce what the tables under them hold."""

    def __init__(self):
        self.rows = []
        self.mode = None
        self.group = None
        self.family = None
        self.effect_template = None
        self.table = None

    # Prose lines: headings of groups, class families and plug-in lists.

    def read_prose(self, line_number, line):
        interface_group = INTERFACE_GROUP.fullmatch(line)
        if interface_group:
            self.close_group()
            interface_id = check_id(line_number, interface_group["id"], "interface id")
            self.open_group("factory", line_number, stated=int(interface_group["count"]),
                            interface=(interface_group["name"], interface_id))
        elif family := CLASS_FAMILY.fullmatch(line):
            self.read_class_family(line_number, family)
        elif line.startswith(SELF_GROUP_PREFIX):
            self.close_group()
            self.open_group("self", line_number)
        elif line.startswith(PLUGIN_GROUP_PREFIX):
            self.close_group()
            self.open_plugin_group(line_number, line)
        elif line.startswith(QUERY_GROUP_PREFIX):
            self.close_group()
            self.open_group("query", line_number)
        elif BOLD_HEADING.fullmatch(line):
            self.close_group()
        elif self.mode == "plugin":
            self.read_plugin_line(line_number, line)

    def open_group(self, mode, line_number, stated=None, interface=None):
        self.mode = mode
        self.group = {"line": line_number, "stated": stated, "rows": 0, "interface": interface,
                      "effects_stated": None, "effects": 0}

    def open_plugin_group(self, line_number, line):
        interface = PLUGIN_INTERFACE.search(line)
        if not interface:
            raise NotesError(line_number, "the plug-in factories must name their interface id")
        total = PLUGIN_TOTAL.search(line)
        interface_id = check_id(line_number, interface["id"], "interface id")
        self.open_group("plugin", line_number, stated=int(total["count"]) if total else None,
                        interface=(interface["name"], interface_id))

    def read_class_family(self, line_number, match):
        if self.mode != "factory":
            raise NotesError(line_number, "a class family must follow an interface heading")
        # Fails now, at the family's own line, when the template does not name its parameter once.
        substitute(line_number, match["template"], match["parameter"], match["parameter"])
        self.family = (match["template"], match["parameter"])

    def read_plugin_line(self, line_number, line):
        own = OWN_PLUGIN.fullmatch(line)
        if own:
            self.add_row(line_number, "plugin", self.group["interface"],
                         own["factory"], check_id(line_number, own["id"], "plug-in class id"))
            return
        effects = EFFECT_PLUGINS.match(line)
        if effects:
            self.effect_template = effects["template"]
            self.group["effects_stated"] = int(effects["count"])

    def close_group(self):
        self.end_table()
        group = self.group
        if group is not None:
            if group["stated"] is not None and group["rows"] != group["stated"]:
                raise NotesError(group["line"], f'{group["stated"]} registrations stated, '
                                                f'{group["rows"]} listed')
            if group["effects_stated"] is not None and group["effects"] != group["effects_stated"]:
                raise NotesError(group["line"], f'{group["effects_stated"]} built-in effects '
                                                f'stated, {group["effects"]} listed')
        self.mode = None
        self.group = None
        self.family = None
        self.effect_template = None

    # Tables: a header row, a separator row, then one row per id.

    def read_table_line(self, line_number, line):
        if self.table is None:
            self.table = {"line": line_number,
                          "header": split_cells(line_number, line),
                          "separated": False, "rows": 0}
            self.check_header(line_number)
        elif not self.table["separated"]:
            if not TABLE_SEPARATOR.fullmatch(line):
                raise NotesError(line_number, "expected the separator row of the table")
            self.table["separated"] = True
        else:
            self.read_row(line_number, split_cells(line_number, line))
            self.table["rows"] += 1

    def check_header(self, line_number):
        header = self.table["header"]
        expected = {
            "factory": [self.family[1], CLASS_HEADER[1]] if self.family else CLASS_HEADER,
            "self": SELF_HEADER,
            "query": QUERY_HEADER,
        }.get(self.mode)
        if self.mode == "plugin":
            if self.effect_template is None:
                raise NotesError(line_number, "a plug-in table must follow its factory template")
            if header[:len(PLUGIN_HEADER_START)] != PLUGIN_HEADER_START or len(header) < 3:
                raise NotesError(line_number, f"unexpected plug-in table columns {header}")
            return
        if expected is None:
            raise NotesError(line_number, "a table outside any group of registrations")
        if header != expected:
            raise NotesError(line_number, f"expected the columns {expected}, found {header}")

    def read_row(self, line_number, cells):
        header = self.table["header"]
        if len(cells) != len(header):
            raise NotesError(line_number, f"expected {len(header)} cells, found {len(cells)}")
        if self.mode == "factory":
            name = name_cell(line_number, cells[0])
            if self.family:
                name = substitute(line_number, self.family[0], self.family[1], name)
            self.add_row(line_number, "factory", self.group["interface"], name,
                         id_cell(line_number, cells[1], "class id"))
        elif self.mode == "self":
            name = name_cell(line_number, cells[0])
            class_id = id_cell(line_number, cells[1], "id")
            self.add_row(line_number, "factory", (name, class_id), name, class_id)
        elif self.mode == "query":
            name = name_cell(line_number, cells[0], DESCRIBED_NAME_CELL)
            self.add_row(line_number, "query", (name, id_cell(line_number, cells[1],
                                                              "interface id")), ABSENT, ABSENT)
        else:
            self.read_plugin_row(line_number, header, cells)

    def read_plugin_row(self, line_number, header, cells):
        factory = self.effect_template
        for column, cell in zip(header[len(PLUGIN_HEADER_START):],
                                cells[len(PLUGIN_HEADER_START):]):
            parameter = column.split()[0]
            factory = substitute(line_number, factory, parameter, name_cell(line_number, cell))
        self.add_row(line_number, "plugin", self.group["interface"], factory,
                     id_cell(line_number, cells[1], "plug-in class id"),
                     quoted_cell(line_number, cells[0]))
        self.group["effects"] += 1

    def end_table(self):
        table = self.table
        self.table = None
        if table is None:
            return
        if not table["separated"] or table["rows"] == 0:
            raise NotesError(table["line"], "a table without rows")
        self.family = None

    def add_row(self, line_number, kind, interface, class_name, class_id, display_name=ABSENT):
        fields = [kind, interface[0], interface[1], class_name, class_id, display_name]
        if any("\t" in field or not field for field in fields):
            raise NotesError(line_number, "a name is empty or holds a tab")
        self.rows.append((line_number, fields))
        if kind != "query":
            self.group["rows"] += 1


def read_section(lines):
    """(line number, stripped line) of the table's section; fails unless there is exactly one."""
    starts = [index for index, line in enumerate(lines) if SECTION_HEADING.match(line)]
    if len(starts) != 1:
        raise NotesError(None, f'expected one heading ending in "Registered classes", '
                            f"found {len(starts)}")
    section = []
    for index in range(starts[0] + 1, len(lines)):
        if lines[index].startswith(TOP_HEADING_PREFIX):
            break
        section.append((index + 1, lines[index].strip()))
    return section


def read_rows(lines):
    reader = TableReader()
    for line_number, line in read_section(lines):
        if line.startswith("|"):
            reader.read_table_line(line_number, line)
            continue
        reader.end_table()
        reader.read_prose(line_number, line)
    reader.close_group()
    return reader.rows


def check_unique(rows, key, what):
    seen = {}
    for line_number, fields in rows:
        value = key(fields)
        if value in seen:
            raise NotesError(line_number, f"{what} {value} repeats line {seen[value]}")
        seen[value] = line_number


def check_one_to_one(rows, name_index, id_index, what):
    """A name always comes with the same id, and an id always with the same name."""
    by_name = {}
    by_id = {}
    for line_number, fields in rows:
        name, id_text = fields[name_index], fields[id_index]
        if by_name.setdefault(name, id_text) != id_text:
            raise NotesError(line_number, f"{what} {name} has two ids")
        if by_id.setdefault(id_text, name) != name:
            raise NotesError(line_number, f"{what} id {id_text} names two {what}s")


def check_rows(rows, expected_count):
    factory = [row for row in rows if row[1][0] == "factory"]
    if len(factory) != expected_count:
        raise NotesError(None, f"{len(factory)} factory registrations listed, "
                            f"{expected_count} expected")
    created = [row for row in rows if row[1][0] != "query"]
    check_unique(created, lambda fields: f"({fields[4]}, {fields[2]})",
                 "the pair (class id, interface id)")
    check_unique([row for row in rows if row[1][0] == "query"], lambda fields: fields[2],
                 "the query interface id")
    check_one_to_one(factory, 3, 4, "class")
    check_one_to_one(rows, 1, 2, "interface")


def describe_input(path):
    """The notes file as the header names it: its path in the repository, when it lies there."""
    repository = Path(__file__).resolve().parents[2]
    try:
        return Path(path).resolve().relative_to(repository).as_posix()
    except ValueError:
        return INPUT_OUTSIDE_REPOSITORY


def main(arguments):
    if len(arguments) != 3 or not arguments[2].isdigit():
        sys.stderr.write(f"usage: {arguments[0]} NOTES EXPECTED_COUNT\n")
        return 2
    path, expected_count = arguments[1], int(arguments[2])
    try:
        lines = Path(path).read_text(encoding="utf-8").splitlines()
        rows = read_rows(lines)
        check_rows(rows, expected_count)
    except (OSError, UnicodeDecodeError, NotesError) as error:
        sys.stderr.write(f"{arguments[0]}: {path}: {error}\n")
        return 1
    output = [
        f"# Made by: python3 tools/registered-ids/extract.py {describe_input(path)} "
        f"{expected_count}\n",
        "# " + "\t".join(COLUMNS) + "\n",
    ]
    output.extend("\t".join(fields) + "\n" for _, fields in rows)
    sys.stdout.write("".join(output))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Checks that the framework's libraries depend downward only.

    check.py ROOT LIBRARIES LAYOUT

ROOT is the source tree, LIBRARIES the list the build writes (cmake/CorvexLayers.cmake: per line
a library's target, its folder and the libraries it links, tab-separated), LAYOUT the
developers' guide, whose table under "## Layout" lists the folders: its rows of library folders,
top to bottom, are the layer order from the lowest layer up. There are no exceptions.

It fails, naming each fault on a line of its own on the standard error, when
  - a library folder has no row in the layout table,
  - a library links a library whose row comes after its own (a layer above it),
  - a source or header of a library folder includes a file of the tree that is neither its own
    library's nor one of a library it links, directly or through other libraries.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
ROW = re.compile(r'^\|\s*`([^`]+)`\s*\|')
SOURCE_SUFFIXES = ('.h', '.hpp', '.inl', '.c', '.cpp')


def read_libraries(path):
    """target -> (folder, [linked targets]), in the file's order."""
    libraries = {}
    with open(path, encoding='utf-8') as file:
        for number, line in enumerate(file, 1):
            line = line.rstrip('\n')
            if not line:
                continue
            fields = line.split('\t')
            if len(fields) != 3:
                raise SystemExit(f'{path}:{number}: expected target, folder and links')
            target, folder, links = fields
            libraries[target] = (folder.strip('/'), links.split())
    return libraries


def read_layer_order(path):
    """The folders of the layout table's rows, top to bottom."""
    folders = []
    in_layout = False
    with open(path, encoding='utf-8') as file:
        for line in file:
            if line.startswith('## '):
                in_layout = line.strip() == '## Layout'
                continue
            match = ROW.match(line)
            if in_layout and match:
                folders.append(match.group(1).strip('/'))
    return folders


def closure(target, libraries):
    """Every library target reaches through its links, itself included."""
    reached = {target}
    pending = [target]
    while pending:
        for link in libraries[pending.pop()][1]:
            if link in libraries and link not in reached:
                reached.add(link)
                pending.append(link)
    return reached


def resolve(root, including_folder, name):
    """The tree-relative path of an included file, as the compiler finds it (beside the
    including file first, then from the root), or None for a file outside the tree."""
    for base in (including_folder, ''):
        relative = os.path.normpath(os.path.join(base, name))
        if not relative.startswith('..') and os.path.isfile(os.path.join(root, relative)):
            return relative.replace(os.sep, '/')
    return None


def check(root, libraries, order):
    faults = []
    row = {folder: index for index, folder in enumerate(order)}
    owner = {}
    for target, (folder, _) in libraries.items():
        if folder in owner:
            faults.append(f'{folder}: holds two libraries, {owner[folder]} and {target}')
        owner[folder] = target
        if folder not in row:
            faults.append(f'{folder}: the library {target} has no row in the layout table')

    for target, (folder, links) in libraries.items():
        for link in links:
            linked_folder = libraries[link][0]
            if folder in row and linked_folder in row and row[linked_folder] > row[folder]:
                faults.append(f'{folder}: {target} links {link}, whose row in the layout table '
                              f'comes after its own (a layer above it)')

    for target, (folder, _) in libraries.items():
        allowed = {libraries[reached][0] for reached in closure(target, libraries)}
        directory = os.path.join(root, folder)
        for name in sorted(os.listdir(directory)):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = f'{folder}/{name}'
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as file:
                for number, line in enumerate(file, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = resolve(root, folder, match.group(1))
                    if included is None:
                        continue
                    included_folder = os.path.dirname(included)
                    if included_folder in allowed:
                        continue
                    if included_folder in owner:
                        above = ''
                        if (folder in row and included_folder in row and
                                row[included_folder] > row[folder]):
                            above = ', a layer above it'
                        faults.append(f'{path}:{number}: includes "{match.group(1)}" of '
                                      f'{owner[included_folder]}{above}, which {target} does '
                                      f'not link')
                    else:
                        faults.append(f'{path}:{number}: includes "{match.group(1)}", which '
                                      f'belongs to no library')
    return faults


def main(arguments):
    if len(arguments) != 4:
        sys.stderr.write(__doc__)
        return 2
    root, libraries_path, layout_path = arguments[1:]
    libraries = read_libraries(libraries_path)
    unknown = sorted({link for _, links in libraries.values() for link in links} - set(libraries))
    if unknown:
        sys.stderr.write(f'{libraries_path}: links to libraries it does not list: {unknown}\n')
        return 2
    faults = check(root, libraries, read_layer_order(layout_path))
    for fault in faults:
        sys.stderr.write(fault + '\n')
    if faults:
        sys.stderr.write(f'{len(faults)} dependencies run against the layers\n')
        return 1
    print(f'{len(libraries)} libraries: every include and link runs downward')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

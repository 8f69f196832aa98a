#!/usr/bin/env python3
"""Checks that every source compiles on its own, outside the batch it is compiled in.

    check.py COMPILE_COMMANDS [--all] [--jobs N] [--root SOURCE BUILD] [--cache FOLDER]

COMPILE_COMMANDS is the build's compile_commands.json. The build compiles most sources in
batches (a unity build): a batch file includes its sources one after the other, so that a source
that misses an include may still compile, on what a source before it in the batch included, until
the batch shifts. Sources the build compiles one by one, and the first source of each batch, are
checked by the build itself; the others are checked here.

Compiling each of them alone costs more than the whole build (docs/DEVELOPMENT.md), so the check
reads them first, as text, and compiles alone (syntax only, with its batch's command) only a
source that uses a name its own includes do not bring:
  - a name of the standard library (std::name) that appears nowhere in the system headers its
    includes reach, directly or through the tree's headers;
  - a class of the tree that it needs whole (Name::member, a cast to it, new Name, deriving from
    it) and that no header its includes reach defines.
A flagged source that compiles alone passes. With --all every batched source is compiled alone.

It fails, naming each source with the compiler's first lines of errors, when one does not
compile on its own.

A source that passed is remembered in the cache folder (by default corvex/standalone-check in the
user's cache folder; --cache '' remembers nothing), under a digest of the compiler's version, its
command with the clone's source and build folders (--root) written as names, and the text of the
source and of every file of the tree it reaches: a clone on a machine that checked the same
sources before compiles only what changed, as the compiler cache spares it the build.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

BATCH_FILE = re.compile(r'[/\\]Unity[/\\]unity_\d+_cxx\.cxx$')
BATCH_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
IDENTIFIER = re.compile(r'(?<!\w)[A-Za-z_]\w*')
DIRECTIVE = re.compile(r'^\s*#.*$', re.MULTILINE)
# The names of a source that may come from elsewhere, in the house style: types, functions,
# constants and macros (capitalised), C names (with an underscore) and names qualified with a
# scope (std::tan); camel-case names are a source's own variables, and members (after . or ->)
# are looked up in their object's class.
USED_NAME = re.compile(r'(?:(?<=::)|(?<![\w.])(?<!->))(?:[A-Z]\w*|[a-z]\w*_\w*)|(?<=::)[a-z]\w*')
# Comments, then string and character literals (raw strings are rare enough to be read as text).
COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)
# A name the source declares itself: after a type (or struct, class ...) and before what
# follows a declared name; and the suite and test names of a test.
OWN_DECLARATION = re.compile(r'\b([A-Za-z_]\w*)\s*[*&>]*\s+([A-Za-z_]\w*)\s*(?:=|\(|;|\[|\{|:(?!:))')
NOT_A_TYPE = {'return', 'else', 'case', 'new', 'delete', 'throw', 'co_return', 'co_yield',
              'goto', 'sizeof', 'typename', 'operator'}
TEST_NAMES = re.compile(r'\bTEST\w*\s*\(\s*(\w+)\s*,\s*(\w+)')
KEYWORDS = {'static_cast', 'dynamic_cast', 'const_cast', 'reinterpret_cast', 'thread_local',
            'maybe_unused', 'static_assert', 'char8_t', 'char16_t', 'char32_t', 'wchar_t',
            'alignas', 'alignof', 'decltype', 'noexcept', 'nullptr', 'constexpr', 'consteval',
            'constinit', 'co_await', 'co_return', 'co_yield', 'nodiscard', 'fallthrough',
            'no_unique_address', 'deprecated', 'likely', 'unlikely', 'requires', 'concept',
            'int8_t', 'int16_t', 'int32_t', 'int64_t', 'uint8_t', 'uint16_t', 'uint32_t',
            'uint64_t', 'size_t', 'ptrdiff_t', 'intptr_t', 'uintptr_t'}
# A name declared as a pointer or reference to a class, or a function returning one:
# (class, name).
TYPED_NAME = re.compile(r'\b([A-Za-z_]\w*)\s*(?:<[^;{}()]*>)?\s*(?:const\s*)?[*&]+\s*'
                        r'(?:const\s+)?([A-Za-z_]\w*)')
# A type alias: (alias, the class it names, templates' arguments left out).
ALIAS = re.compile(r'\busing\s+([A-Za-z_]\w*)\s*=\s*(?:typename\s+)?(?:const\s+)?'
                   r'(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)')
# A class declared only.
CLASS_DECLARATION = re.compile(r'\b(?:class|struct|union)\s+([A-Za-z_]\w*)\s*;')
NAMESPACE = re.compile(r'\bnamespace\s+([A-Za-z_][\w:]*)')
STD_USING = re.compile(r'\busing\s+::([A-Za-z_]\w*)\s*;')
STD_NAME = re.compile(r'\bstd::([A-Za-z_]\w*)')
# A class defined (with a body or a base list) rather than declared.
CLASS_DEFINITION = re.compile(
    r'\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)'
    r'(?:\s+final)?\s*(?:\{|:(?!:))')
# Uses that need the class whole.
WHOLE_USES = (
    re.compile(r'\b([A-Za-z_]\w*)\s*::\s*[A-Za-z_~]'),
    re.compile(r'_cast\s*<\s*(?:const\s+)?(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)'),
    re.compile(r'\bnew\s+(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)'),
    re.compile(r'\b(?:public|protected|private)\s+(?:virtual\s+)?(?:[A-Za-z_]\w*\s*::\s*)*'
               r'([A-Za-z_]\w*)'),
)
# Options of the batch's command that write files: the object and its dependency list.
WRITING_OPTIONS = {'-o', '-MF', '-MT', '-MQ'}
WRITING_FLAGS = {'-MD', '-MMD'}
ERROR_LINES = 12


def batch_sources(path):
    """The sources a batch file includes, in order."""
    with open(path, encoding='utf-8') as file:
        return [match.group(1) for match in map(BATCH_INCLUDE.match, file) if match]


def alone_command(arguments, batch, source):
    """The batch's command turned into a syntax-only compile of source alone."""
    command = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in WRITING_OPTIONS:
            skip = True
            continue
        if argument in WRITING_FLAGS or argument == '-c' or argument == batch:
            continue
        command.append(argument)
    return command + ['-fsyntax-only', source]


def include_folders(command):
    """The -I and -isystem folders of a command, in order."""
    folders = []
    for index, argument in enumerate(command):
        if argument in ('-I', '-isystem'):
            if index + 1 < len(command):
                folders.append(command[index + 1])
        elif argument.startswith('-isystem'):
            folders.append(argument[len('-isystem'):])
        elif argument.startswith('-I'):
            folders.append(argument[len('-I'):])
    return folders


def commands(compile_commands):
    """The batches, each a list of (directory, source, command) in the batch's order."""
    with open(compile_commands, encoding='utf-8') as file:
        entries = json.load(file)
    batches = []
    for entry in entries:
        batch = os.path.join(entry['directory'], entry['file'])
        if not BATCH_FILE.search(batch):
            continue
        arguments = entry.get('arguments') or shlex.split(entry['command'])
        arguments = [os.path.join(entry['directory'], argument)
                     if argument == entry['file'] else argument for argument in arguments]
        batches.append([(entry['directory'], source, alone_command(arguments, batch, source))
                        for source in batch_sources(batch)])
    return batches


def code_text(path):
    with open(path, encoding='utf-8', errors='replace') as file:
        return COMMENT_OR_LITERAL.sub(' ', file.read())


class Tree:
    """The files the checked sources include, read once: their includes, their names, the
    classes they define, and what each system header brings."""

    def __init__(self, compiler, standard, folders, jobs):
        self.compiler = compiler
        self.standard = standard
        self.folders = folders
        self.jobs = jobs
        self.files = {}
        self.system_names = {}
        # The C library's names that a system header declares in std (using ::strlen;).
        self.std_c_names = {}
        self.all_std_c_names = set()
        self.namespaces = set()
        # Macros the compile commands define.
        self.defines = set()

    def read(self, path):
        """(tree includes as paths, system includes as names, identifiers, defined classes)."""
        if path not in self.files:
            with open(path, encoding='utf-8', errors='replace') as file:
                raw = file.read()
            text = COMMENT_OR_LITERAL.sub(' ', raw)
            typed = {}
            for kind, name in TYPED_NAME.findall(text):
                typed.setdefault(kind, set()).add(name)
            for alias, kind in ALIAS.findall(text):
                typed.setdefault(kind, set()).add(alias)
            tree, system = [], []
            for kind, name in INCLUDE.findall(raw):
                found = self.resolve(name, os.path.dirname(path) if kind == '"' else None)
                if found:
                    tree.append(found)
                else:
                    system.append(name)
            self.files[path] = (tree, system, set(IDENTIFIER.findall(text)),
                                set(CLASS_DEFINITION.findall(text)),
                                set(CLASS_DECLARATION.findall(text)), typed)
            for name in NAMESPACE.findall(text):
                self.namespaces.update(name.split('::'))
        return self.files[path]

    def depends_on(self, source, reached, system, before_files, before_system):
        """Whether source may use what before_files and before_system bring beyond its own."""
        own = [self.read(path)[2] for path in reached]
        own += [self.system_names.get(name, ()) for name in system]
        brought_files = before_files - reached - {source}
        brought = [self.read(path)[2] for path in brought_files]
        brought += [self.system_names.get(name, ()) for name in before_system - system]
        source_names = self.used_names(source)
        for name in source_names:
            if any(name in names for names in brought) and \
                    not any(name in names for names in own):
                return True
        # A C function called as std::strlen needs the header that declares it in std, not
        # only the C header that declares it globally.
        for name in set(STD_NAME.findall(code_text(source))) & self.all_std_c_names:
            if not any(name in self.std_c_names.get(header, ()) for header in system):
                return True
        # A class that its own includes only declare and that the sources before it define is
        # needed whole where the source reaches its members: where it names the class, an alias
        # of it, or a name declared as a pointer or reference to it.
        declared = set(self.read(source)[4])
        defined = set(self.read(source)[3])
        for path in reached:
            declared.update(self.read(path)[4])
            defined.update(self.read(path)[3])
        incomplete = {name for name in declared - defined
                      if any(name in self.read(path)[3] for path in brought_files)}
        if not incomplete:
            return False
        source_identifiers = self.read(source)[2]
        if incomplete & source_identifiers:
            return True
        typed = set()
        for path in reached | {source}:
            kinds = self.read(path)[5]
            for name in incomplete:
                typed.update(kinds.get(name, ()))
        return bool(typed & source_identifiers)

    def used_names(self, source):
        """The names a source may take from its includes (USED_NAME), its directives, the
        names it declares itself and the language's own left out."""
        text = DIRECTIVE.sub(' ', code_text(source))
        own = {name for kind, name in OWN_DECLARATION.findall(text) if kind not in NOT_A_TYPE}
        for suite, test in TEST_NAMES.findall(text):
            own.update((suite, test))
        return set(USED_NAME.findall(text)) - own - KEYWORDS - self.defines

    def resolve(self, name, folder):
        """A file of the tree (outside the system folders) that an include names, or None."""
        for candidate in ([folder] if folder else []) + self.folders:
            path = os.path.normpath(os.path.join(candidate, name))
            if os.path.isfile(path):
                return path
        return None

    def closure(self, source):
        """The tree's files a source reaches, itself left out, and the system headers named."""
        reached, system, pending = set(), set(), [source]
        while pending:
            tree, names = self.read(pending.pop())[:2]
            system.update(names)
            for path in tree:
                if path not in reached and path != source:
                    reached.add(path)
                    pending.append(path)
        return reached, system

    def load_system_names(self, headers):
        """The identifiers each system header brings with what it includes."""
        missing = sorted(set(headers) - set(self.system_names))

        def preprocess(header):
            # The macros' definitions stay in the output, so that their names are brought too.
            command = [self.compiler, self.standard, '-E', '-P', '-dD', '-x', 'c++', '-']
            command += [item for folder in self.folders for item in ('-isystem', folder)]
            result = subprocess.run(command, input=f'#include <{header}>\n',
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    text=True, check=False)
            return header, set(IDENTIFIER.findall(result.stdout)), \
                set(STD_USING.findall(result.stdout))

        with concurrent.futures.ThreadPoolExecutor(max_workers=self.jobs) as pool:
            for header, names, std_c_names in pool.map(preprocess, missing):
                self.system_names[header] = names
                self.std_c_names[header] = std_c_names
                self.all_std_c_names.update(std_c_names)


def suspects(batches, jobs):
    """The checked sources that may use something a source before them in their batch brings:
    a name that only what the sources before it reach declares, or a class that its own
    includes only declare and that they define."""
    checks = [check for batch in batches for check in batch[1:]]
    first = checks[0][2]
    standard = next((argument for argument in first if argument.startswith('-std=')),
                    '-std=c++20')
    folders = []
    for _, _, command in checks:
        for folder in include_folders(command):
            if folder not in folders:
                folders.append(folder)
    tree = Tree(first[0], standard, folders, jobs)
    for _, _, command in checks:
        tree.defines.update(argument[2:].split('=')[0] for argument in command
                            if argument.startswith('-D'))
    reaches = {source: tree.closure(source) for batch in batches for _, source, _ in batch}
    tree.load_system_names({name for _, system in reaches.values() for name in system})
    flagged = []
    for batch in batches:
        before_files, before_system = set(), set()
        for index, check in enumerate(batch):
            source = check[1]
            reached, system = reaches[source]
            if index > 0 and tree.depends_on(source, reached, system, before_files,
                                             before_system):
                flagged.append(check)
            before_files.update(reached)
            before_files.add(source)
            before_system.update(system)
    return flagged, reaches


class PassCache:
    """The sources that compiled on their own before, by a digest of all that decides it."""

    def __init__(self, folder, compiler, root):
        self.folder = folder
        self.root = root
        result = subprocess.run([compiler, '--version'], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, check=False)
        self.compiler = result.stdout
        if folder:
            os.makedirs(folder, exist_ok=True)

    def relative(self, text):
        source, build = self.root
        return text.replace(build, '<build>').replace(source, '<source>') if source else text

    def key(self, check, reached):
        digest = hashlib.sha256(self.compiler.encode())
        digest.update('\0'.join(map(self.relative, check[2])).encode())
        for path in [check[1]] + sorted(reached, key=self.relative):
            digest.update(b'\0' + self.relative(path).encode() + b'\0')
            with open(path, 'rb') as file:
                digest.update(file.read())
        return digest.hexdigest()

    def has(self, key):
        return bool(self.folder) and os.path.exists(os.path.join(self.folder, key))

    def add(self, key):
        if self.folder:
            with open(os.path.join(self.folder, key), 'w', encoding='utf-8'):
                pass


def compile_alone(check):
    directory, source, command = check
    result = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, check=False)
    return source, result.returncode, result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('compile_commands')
    parser.add_argument('--all', action='store_true',
                        help='compile every batched source alone, not only the suspects')
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    parser.add_argument('--root', nargs=2, metavar=('SOURCE', 'BUILD'), default=('', ''),
                        help="the clone's source and build folders, left out of the digests")
    cache_home = os.environ.get('XDG_CACHE_HOME') or os.path.expanduser('~/.cache')
    parser.add_argument('--cache', default=os.path.join(cache_home, 'corvex', 'standalone-check'),
                        help="where passes are remembered ('' for nowhere)")
    options = parser.parse_args()
    jobs = max(1, options.jobs)
    batches = commands(options.compile_commands)
    checks = [check for batch in batches for check in batch[1:]]
    if not checks:
        print(f'{options.compile_commands}: no batched sources found', file=sys.stderr)
        return 1
    compiled, reaches = (checks, None) if options.all else suspects(batches, jobs)
    cache = PassCache(options.cache, checks[0][2][0], options.root)
    keys = {}
    if reaches is not None:
        keys = {check[1]: cache.key(check, reaches[check[1]][0]) for check in compiled}
    remembered = [check for check in compiled if check[1] in keys and cache.has(keys[check[1]])]
    compiled = [check for check in compiled if check not in remembered]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, status, output in pool.map(compile_alone, compiled):
            if status == 0 and source in keys:
                cache.add(keys[source])
            if status != 0:
                failed.append(source)
                lines = output.splitlines()
                print(f'{source}: does not compile on its own', file=sys.stderr)
                print('\n'.join('    ' + line for line in lines[:ERROR_LINES]), file=sys.stderr)
    print(f'{len(checks)} batched sources read, {len(compiled)} compiled on their own, '
          f'{len(failed)} failed, {len(remembered)} passed before')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

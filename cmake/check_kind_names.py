#!/usr/bin/env python3
"""Which studio files name a record kind outside the feature that owns it.

A kind is named by its stored name ("mindMap") or its class prefix (MindMap…). Outside its
feature folder only the registration list and the files of an allow list may name it; the allow
list is what is left to move, so it may only shrink.

  check_kind_names.py <studio> --report            counts and files per kind
  check_kind_names.py <studio> --check <allowed>   fails on a file that names a kind and is not
                                                   allowed (and on an allowed file that no longer
                                                   does, so the list stays true)
  check_kind_names.py <studio> --write <allowed>   writes the allow list as the tree stands
"""
import os
import re
import sys

# kind: (feature folder, pattern of its stored name and class prefix)
KINDS = {
    'mindMap': ('features/mind_map', r'\bmindMap\b|"mindMap|\bMindMap\w*'),
    'researchBoard': ('features/boards', r'\bresearchBoard\b|"researchBoard|\bResearchBoard\w*'),
    'worldNode': ('features/world', r'\bworldNode\b|"worldNode|\bWorldNode\w*'),
    # A "note" that is a JSON key ("note": in a payload, metadata["note"]) is an artwork's or a
    # row's note field, not the kind.
    'note': ('features/world', r'(?<!\[)"note"(?![:\]])'),
    # The writing rail's Timeline Events tool is "timeline" too: the workspace passes it as railTool("timeline").
    # So is an icon font's glyph, set as icon = QStringLiteral("timeline").
    'timeline': ('features/timeline', r'(?<!railTool\()(?<![iI]con = QStringLiteral\()"timelines?[":]'
                                      r'|(?<!railTool\(")(?<![iI]con = QStringLiteral\(")\btimeline\b|\bTimeline\w*'),
    'plot': ('features/plot', r'"plot"'),
    # QCoro's Task<…> is not the record, nor a quest's icon "task" (drawn as Material's task_alt).
    'task': ('features/tasks', r'"task"(?!,\s*"task_alt")|(?<!QCoro::)\bTask\b(?!\s*<)|\bTask(?:Status|Priority|Link)\w*'),
    'screenplay': ('features/screenplay', r'"screenplay|\bscreenplay[A-Z]\w*|\bScreenplay\w*'),
}

# The kinds whose names are plain English words as well: the word is looked for in code only. In a
# text it is the author's English ("Add Note", "Ask about your plot", "Notes" over a field), while
# the kind is named there by its whole stored name, as above.
WORDS = {
    'note': r'\bNotes?\b|\bNotes?[A-Z]\w*',
    # The plot grid (PlotGrid…) is a view of the structure, not the kind.
    'plot': r'\bplot\b|\bPlot(?!Grid)\w*',
}

# Where every kind may be named: the one registration list.
EVERYWHERE = {'app/registered_features.cpp'}

# The host (core, the shell and the workspace) names no kind even as a part of a longer camelCase
# identifier (openWorldNodeTab, worldNodeType). Only kinds named by more than one word are looked
# for there: a note, a plot, a task or a timeline inside a longer name is most often the plain
# word. Texts are not read for it: a queue's stored operation names ("updateMindMap") stay.
HOST = ('core/', 'shell/', 'features/workspace/')
INSIDE = {kind: rf'\b{kind}(?=[A-Z0-9_])|(?<=[a-z0-9_]){kind[0].upper()}{kind[1:]}(?![a-z])'
          for kind in ('mindMap', 'researchBoard', 'worldNode')}


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def strip_texts(text):
    text = re.sub(r'R"([^(\s]*)\(.*?\)\1"', '""', text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def studio_files(studio):
    for top, dirs, files in os.walk(studio):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(top, name)
                yield os.path.relpath(path, studio).replace(os.sep, '/'), path


def naming_files(studio):
    """{kind: sorted list of files outside its feature that name it}"""
    patterns = {kind: re.compile(p) for kind, (_, p) in KINDS.items()}
    words = {kind: re.compile(p) for kind, p in WORDS.items()}
    inside = {kind: re.compile(p) for kind, p in INSIDE.items()}
    found = {kind: [] for kind in KINDS}
    for rel, path in studio_files(studio):
        if rel in EVERYWHERE:
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            text = strip_comments(f.read())
        code = strip_texts(text)
        host = rel.startswith(HOST)
        for kind, (folder, _) in KINDS.items():
            if rel.startswith(folder + '/'):
                continue
            if (patterns[kind].search(text) or (kind in words and words[kind].search(code))
                    or (host and kind in inside and inside[kind].search(code))):
                found[kind].append(rel)
    return found


def read_allowed(path):
    allowed = {kind: set() for kind in KINDS}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            kind, _, rel = line.partition(' ')
            if kind not in KINDS:
                raise SystemExit(f'{path}: unknown kind "{kind}"')
            allowed[kind].add(rel.strip())
    return allowed


def is_test(rel):
    return '/tests/' in rel or rel.startswith('tests/')


def main(argv):
    if len(argv) < 3 or argv[2] not in ('--report', '--check', '--write') or (argv[2] != '--report' and len(argv) < 4):
        print(__doc__, file=sys.stderr)
        return 2
    studio = argv[1]
    found = naming_files(studio)
    if argv[2] == '--report':
        for kind, files in found.items():
            code = [f for f in files if not is_test(f)]
            print(f'{kind}: {len(files)} files ({len(code)} code, {len(files) - len(code)} tests) '
                  f'outside {KINDS[kind][0]}')
            for f in files:
                print(f'    {f}')
        return 0
    if argv[2] == '--write':
        with open(argv[3], 'w', encoding='utf-8') as f:
            f.write('# Files outside its feature that still name a kind: what is left to move.\n'
                    '# Written by cmake/check_kind_names.py --write; only ever take lines off.\n')
            for kind, files in found.items():
                for rel in files:
                    f.write(f'{kind} {rel}\n')
        return 0
    allowed = read_allowed(argv[3])
    failed = False
    for kind, files in found.items():
        for f in files:
            if f not in allowed[kind]:
                print(f'{f} names the kind {kind} outside {KINDS[kind][0]}; register what it needs '
                      f'with the kind instead', file=sys.stderr)
                failed = True
        for f in sorted(allowed[kind] - set(files)):
            print(f'{f} no longer names the kind {kind}: take "{kind} {f}" off {argv[3]}', file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

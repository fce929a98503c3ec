#!/usr/bin/env python3
"""Checks the includes of one layer of the studio against the layer rules.

core may include core; ui core and ui; shell core, ui and shell; a feature core, ui, itself and
the features it declares with DEPENDS, and the features' DEPENDS form no cycle. The manuscript
readers (features/import/readers) include nothing of the studio but themselves; the import
feature may include them. Nothing includes app/.

Both "…" and <…> includes count; a quoted include is looked up beside the including file first,
as the compiler does, so "../x.h" and a sibling folder's header land in the layer they live in.
Prints every break as file:line and exits 1.
"""
import argparse
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FEATURE = re.compile(r'tessarine_studio_feature\(\s*(\w+)((?:\s+[^)]*)?)\)', re.S)
TOPS = ('core', 'ui', 'shell', 'features', 'app')
READERS = 'features/import/readers'

def allowed(layer, depends):
    if layer == 'core':
        return {'core'}
    if layer == 'ui':
        return {'core', 'ui'}
    if layer == 'shell':
        return {'core', 'ui', 'shell'}
    if layer == READERS:
        return {READERS}
    if layer.startswith('features/'):
        ok = {'core', 'ui', layer} | {'features/' + d for d in depends}
        if layer == 'features/import':
            ok.add(READERS)
        return ok
    raise SystemExit(f'check_layers: unknown layer {layer!r}')


def area(path):
    if path == READERS or path.startswith(READERS + '/'):
        return READERS
    parts = path.split('/')
    if parts[0] == 'features' and len(parts) > 2:
        return 'features/' + parts[1]
    return parts[0]


def resolve(root, name, quoted, including):
    """The included file's path under root, or None when it lies outside the studio."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(including)), name))
        if os.path.exists(beside) or name.startswith(('./', '../')):
            rel = os.path.relpath(beside, os.path.abspath(root))
            return None if rel.startswith('..') else rel.replace(os.sep, '/')
    path = os.path.normpath(name).replace(os.sep, '/')
    return None if path.startswith('..') else path


def feature_graph(root):
    """Each feature's declared DEPENDS, read from features/*/feature.cmake."""
    graph = {}
    folder = os.path.join(root, 'features')
    if not os.path.isdir(folder):
        return graph
    for name in sorted(os.listdir(folder)):
        try:
            text = open(os.path.join(folder, name, 'feature.cmake'), encoding='utf-8').read()
        except OSError:
            continue
        text = re.sub(r'#[^\n]*', '', text)
        for m in FEATURE.finditer(text):
            words = m.group(2).split()
            deps = words[words.index('DEPENDS') + 1:] if 'DEPENDS' in words else []
            graph[m.group(1)] = [d for d in deps if re.fullmatch(r'\w+', d)]
    return graph


def cycle_through(graph, start):
    """The shortest DEPENDS path from start back to itself, or None."""
    previous = {}
    queue = collections.deque([start])
    while queue:
        node = queue.popleft()
        for dep in graph.get(node, []):
            if dep == start:
                path = [node]
                while path[-1] != start:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if dep not in previous:
                previous[dep] = node
                queue.append(dep)
    return None


def check_cycles(root, layer):
    if not layer.startswith('features/') or layer == READERS:
        return []
    name = layer.split('/')[1]
    graph = feature_graph(root)
    cycle = cycle_through(graph, name)
    if not cycle:
        return []
    where = os.path.join(root, 'features', name, 'feature.cmake')
    return [f'{where}: DEPENDS cycle {" -> ".join(cycle)}']


def check(root, layer, depends, files):
    ok = allowed(layer, depends)
    breaks = check_cycles(root, layer)
    for name in files:
        try:
            lines = open(name, encoding='utf-8').read().splitlines()
        except OSError as e:
            breaks.append(f'{name}: cannot read: {e}')
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            path = resolve(root, m.group(2), m.group(1) == '"', name)
            if not path or path.split('/')[0] not in TOPS:
                continue
            target = area(path)
            if target not in ok:
                why = 'an undeclared feature' if target.startswith('features/') else target
                shown = m.group(1) + m.group(2) + ('"' if m.group(1) == '"' else '>')
                breaks.append(f'{name}:{number}: {layer} may not include {shown} ({why})')
    return breaks


def sources_under(root, folder, skip=()):
    found = []
    for where, folders, files in os.walk(os.path.join(root, folder)):
        folders[:] = sorted(f for f in folders
                            if os.path.relpath(os.path.join(where, f), root).replace(os.sep, '/') not in skip)
        found += [os.path.join(where, f) for f in sorted(files) if f.endswith(('.h', '.cpp'))]
    return found


def check_tree(root):
    """Every layer of the tree from its folders, sub-folders included, whatever the build lists."""
    breaks = []
    for layer in ('core', 'ui', 'shell', READERS):
        breaks += check(root, layer, [], sources_under(root, layer))
    for name, deps in feature_graph(root).items():
        layer = 'features/' + name
        breaks += check(root, layer, deps, sources_under(root, layer, skip=(READERS,)))
    return breaks


def main():
    parser = argparse.ArgumentParser(fromfile_prefix_chars='@')
    parser.add_argument('--root', required=True)
    parser.add_argument('--layer')
    parser.add_argument('--all', action='store_true', help='check every layer under root')
    parser.add_argument('--depends', default='')
    parser.add_argument('files', nargs='*')
    args = parser.parse_args()
    if args.all:
        breaks = check_tree(args.root)
    elif args.layer:
        depends = [d for d in args.depends.replace(';', ' ').split() if d]
        breaks = check(args.root, args.layer, depends, args.files)
    else:
        parser.error('give --layer or --all')
    for b in breaks:
        print(b, file=sys.stderr)
    return 1 if breaks else 0


if __name__ == '__main__':
    sys.exit(main())

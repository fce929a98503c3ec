#!/usr/bin/env python3
"""Checks the includes of one layer of the studio against the layer rules.

core may include core; ui core and ui; shell core, ui and shell; a feature core, ui, itself and
the features it declares. Nothing includes app/. Prints every break as file:line and exits 1.
"""
import argparse
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TOPS = ('core', 'ui', 'shell', 'features', 'app')


def allowed(layer, depends):
    if layer == 'core':
        return {'core'}
    if layer == 'ui':
        return {'core', 'ui'}
    if layer == 'shell':
        return {'core', 'ui', 'shell'}
    if layer.startswith('features/'):
        return {'core', 'ui', layer} | {'features/' + d for d in depends}
    raise SystemExit(f'check_layers: unknown layer {layer!r}')


def area(path):
    parts = path.split('/')
    if parts[0] == 'features' and len(parts) > 2:
        return 'features/' + parts[1]
    return parts[0]


def check(layer, depends, files):
    ok = allowed(layer, depends)
    breaks = []
    for name in files:
        try:
            lines = open(name, encoding='utf-8').read().splitlines()
        except OSError as e:
            breaks.append(f'{name}: cannot read: {e}')
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m or m.group(1).split('/')[0] not in TOPS:
                continue
            target = area(m.group(1))
            if target not in ok:
                why = 'an undeclared feature' if target.startswith('features/') else target
                breaks.append(f'{name}:{number}: {layer} may not include "{m.group(1)}" ({why})')
    return breaks


def main():
    parser = argparse.ArgumentParser(fromfile_prefix_chars='@')
    parser.add_argument('--root', required=True)
    parser.add_argument('--layer', required=True)
    parser.add_argument('--depends', default='')
    parser.add_argument('files', nargs='*')
    args = parser.parse_args()
    depends = [d for d in args.depends.replace(';', ' ').split() if d]
    breaks = check(args.layer, depends, args.files)
    for b in breaks:
        print(b, file=sys.stderr)
    return 1 if breaks else 0


if __name__ == '__main__':
    sys.exit(main())

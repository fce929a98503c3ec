#!/usr/bin/env python3
"""Turns the icon font's SCSS code point map into a sorted C++ table: name, code point."""
import re
import sys

source, target = sys.argv[1], sys.argv[2]
pairs = {}
with open(source, encoding="utf-8") as f:
    for line in f:
        m = re.match(r'\s*"([a-z0-9_]+)":\s*([0-9a-fA-F]+),?\s*$', line)
        if m:
            pairs[m.group(1)] = int(m.group(2), 16)
if len(pairs) < 1000:
    sys.exit(f"{source}: only {len(pairs)} icon names found")
with open(target, "w", encoding="utf-8") as out:
    out.write("// Generated from the icon font's code point map. Sorted by name.\n")
    for name in sorted(pairs):
        out.write(f'{{"{name}", 0x{pairs[name]:x}}},\n')

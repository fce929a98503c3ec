#!/usr/bin/env python3
"""The layer check rejects each kind of break and passes the studio as it is."""
import os
import subprocess
import sys
import tempfile

check, studio = sys.argv[1], sys.argv[2]

# (layer, declared features, include as written, accepted)
CASES = [
    ('core', '', '"core/state/provider.h"', True),
    ('core', '', '"ui/theme/tessarine_theme.h"', False),
    ('core', '', '"shell/main_screen/main_screen.h"', False),
    ('core', '', '<ui/theme/tessarine_theme.h>', False),
    ('core', '', '<QObject>', True),
    ('ui', '', '"core/state/provider.h"', True),
    ('ui', '', '"shell/top_bar/top_window_bar.h"', False),
    ('ui', '', '"features/projects_home/projects_home_model.h"', False),
    ('shell', '', '"ui/help/documentation_dialog.h"', True),
    ('shell', '', '"features/projects_home/projects_home_screen.h"', False),
    ('shell', '', '"app/registered_features.h"', False),
    ('shell', '', '<app/registered_features.h>', False),
    ('features/plot', '', '"core/registry/registries.h"', True),
    ('features/plot', '', '"features/plot/plot_model.h"', True),
    ('features/plot', '', '"shell/main_screen/main_screen.h"', False),
    ('features/plot', '', '"features/timeline/timeline_model.h"', False),
    ('features/plot', '', '<features/timeline/timeline_model.h>', False),
    ('features/plot', '', '"features/workspace/tree/tree_commands.h"', False),
    ('features/plot', 'timeline', '"features/timeline/timeline_model.h"', True),
    ('features/plot', 'timeline', '<features/timeline/timeline_model.h>', True),
    ('features/plot', 'timeline;world', '"features/world/world_model.h"', True),
    ('features/plot', '', '"protocol/json.h"', True),
    ('features/plot', '', '"test_wait.h"', True),
    ('features/import', 'structure', '"features/import/readers/docx_parser.h"', True),
    ('features/import/readers', '', '"features/import/readers/delta_text.h"', True),
    ('features/import/readers', '', '"core/state/provider.h"', False),
    ('features/import/readers', '', '"features/import/import_run.h"', False),
    ('features/import/readers', '', '<QString>', True),
]

# Files of a small tree (path, text) and the layer checks run over it: (layer, declared
# features, file, accepted, what the message names).
TREE = {
    'features/plot/plot_model.h': '#pragma once\n',
    'features/plot/dialogs/plot_dialog.h': '#pragma once\n#include "features/timeline/timeline_model.h"\n',
    'features/plot/dialogs/beat_dialog.h': '#pragma once\n#include "../plot_model.h"\n',
    'features/plot/dialogs/step_dialog.cpp': '#include "../../timeline/timeline_model.h"\n',
    'features/plot/dialogs/sibling.cpp': '#include "beat_dialog.h"\n',
    'features/timeline/timeline_model.h': '#pragma once\n',
    'core/state/state.h': '#pragma once\n#include "../../ui/theme/theme.h"\n',
    'ui/theme/theme.h': '#pragma once\n',
}
TREE_CASES = [
    ('features/plot', '', 'features/plot/dialogs/plot_dialog.h', False, ':2:'),
    ('features/plot', 'timeline', 'features/plot/dialogs/plot_dialog.h', True, ''),
    ('features/plot', '', 'features/plot/dialogs/beat_dialog.h', True, ''),
    ('features/plot', '', 'features/plot/dialogs/step_dialog.cpp', False, '"../../timeline/timeline_model.h"'),
    ('features/plot', '', 'features/plot/dialogs/sibling.cpp', True, ''),
    ('core', '', 'core/state/state.h', False, '(ui)'),
]

# DEPENDS of small feature sets and whether the check of the first feature passes.
GRAPHS = [
    ({'a': 'b', 'b': 'c', 'c': ''}, True, ''),
    ({'a': 'b c', 'b': 'c', 'c': ''}, True, ''),
    ({'a': 'b', 'b': 'c', 'c': 'a'}, False, 'DEPENDS cycle a -> b -> c -> a'),
    ({'a': 'a'}, False, 'DEPENDS cycle a -> a'),
    ({'a': 'b', 'b': 'a', 'c': ''}, False, 'DEPENDS cycle a -> b -> a'),
    # The cycle the workspace once closed by naming the kinds it shows.
    ({'plot': 'world', 'world': 'workspace', 'workspace': 'plot timeline', 'timeline': ''}, False,
     'DEPENDS cycle plot -> world -> workspace -> plot'),
    ({'plot': 'world', 'world': 'workspace plot', 'workspace': 'plot'}, False, 'DEPENDS cycle plot -> world -> plot'),
]


def run(*args):
    return subprocess.run([sys.executable, check] + list(args), capture_output=True, text=True)


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)


failures = 0
total = 0


def expect(what, r, accepted, names):
    global failures, total
    total += 1
    if (r.returncode == 0) != accepted:
        failures += 1
        print(f'FAIL {what}: exit {r.returncode} {r.stderr.strip()}')
    elif not accepted and names not in r.stderr:
        failures += 1
        print(f'FAIL {what}: the message does not name {names!r}: {r.stderr.strip()}')


with tempfile.TemporaryDirectory() as tmp:
    for i, (layer, depends, include, accepted) in enumerate(CASES):
        path = os.path.join(tmp, f'case_{i}.cpp')
        with open(path, 'w') as f:
            f.write(f'// case\n#include <vector>\n#include {include}\n')
        expect(f'{layer} [{depends}] including {include}',
               run('--root', tmp, '--layer', layer, '--depends', depends, path), accepted, f'{path}:3:')

with tempfile.TemporaryDirectory() as tmp:
    write(tmp, TREE)
    for layer, depends, name, accepted, names in TREE_CASES:
        path = os.path.join(tmp, name)
        expect(f'{name} in {layer} [{depends}]',
               run('--root', tmp, '--layer', layer, '--depends', depends, path), accepted, names)
    # The whole tree, found by walking it: the sub-folder header and the ../ include are found
    # without anyone listing them.
    write(tmp, {'features/plot/feature.cmake': 'tessarine_studio_feature(plot)\n',
                'features/timeline/feature.cmake': 'tessarine_studio_feature(timeline)\n'})
    r = run('--root', tmp, '--all')
    expect('the small tree as a whole', r, False, 'plot_dialog.h:2:')
    expect('the small tree as a whole', r, False, 'step_dialog.cpp:1:')
    expect('the small tree as a whole', r, False, 'state.h:2:')

for i, (graph, accepted, names) in enumerate(GRAPHS):
    with tempfile.TemporaryDirectory() as tmp:
        write(tmp, {f'features/{name}/feature.cmake':
                    f'# {name}\ntessarine_studio_feature({name}{" DEPENDS " + deps if deps else ""})\n'
                    for name, deps in graph.items()})
        first = next(iter(graph))
        expect(f'DEPENDS {graph}', run('--root', tmp, '--layer', f'features/{first}',
                                       '--depends', graph[first].replace(' ', ';')), accepted, names)

# The studio's own tree, every layer from its folders against the features' DEPENDS.
r = run('--root', studio, '--all')
expect('the studio as it stands', r, True, '')

print(f'{total - failures} passed, {failures} failed')
sys.exit(1 if failures else 0)

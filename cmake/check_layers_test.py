#!/usr/bin/env python3
"""The layer check rejects each kind of break and passes the studio as it is."""
import os
import subprocess
import sys
import tempfile

check, studio = sys.argv[1], sys.argv[2]

# (layer, declared features, include, accepted)
CASES = [
    ('core', '', 'core/state/provider.h', True),
    ('core', '', 'ui/theme/tessarine_theme.h', False),
    ('core', '', 'shell/main_screen/main_screen.h', False),
    ('ui', '', 'core/state/provider.h', True),
    ('ui', '', 'shell/top_bar/top_window_bar.h', False),
    ('ui', '', 'features/projects_home/projects_home_model.h', False),
    ('shell', '', 'ui/help/documentation_dialog.h', True),
    ('shell', '', 'features/projects_home/projects_home_screen.h', False),
    ('shell', '', 'app/registered_features.h', False),
    ('features/plot', '', 'core/registry/registries.h', True),
    ('features/plot', '', 'features/plot/plot_model.h', True),
    ('features/plot', '', 'shell/main_screen/main_screen.h', False),
    ('features/plot', '', 'features/timeline/timeline_model.h', False),
    ('features/plot', 'timeline', 'features/timeline/timeline_model.h', True),
    ('features/plot', 'timeline;world', 'features/world/world_model.h', True),
    ('features/plot', '', 'protocol/json.h', True),
    ('features/plot', '', 'test_wait.h', True),
]

failures = 0
with tempfile.TemporaryDirectory() as tmp:
    for i, (layer, depends, include, accepted) in enumerate(CASES):
        path = os.path.join(tmp, f'case_{i}.cpp')
        with open(path, 'w') as f:
            f.write(f'// case\n#include <vector>\n#include "{include}"\n')
        r = subprocess.run([sys.executable, check, '--root', tmp, '--layer', layer, '--depends', depends, path],
                           capture_output=True, text=True)
        if (r.returncode == 0) != accepted:
            failures += 1
            print(f'FAIL {layer} [{depends}] including {include}: exit {r.returncode} {r.stderr.strip()}')
        elif not accepted and f'{path}:3:' not in r.stderr:
            failures += 1
            print(f'FAIL {layer} including {include}: the message names no line: {r.stderr.strip()}')

# The studio's own tree: every feature folder against its declared dependencies is checked by
# the build; here, that no feature reaches into the shell and core reaches nothing above it.
for layer, folder in (('core', 'core'), ('ui', 'ui'), ('shell', 'shell')):
    files = [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(studio, folder)) for f in fs
             if f.endswith(('.h', '.cpp'))]
    r = subprocess.run([sys.executable, check, '--root', studio, '--layer', layer] + files,
                       capture_output=True, text=True)
    if r.returncode != 0:
        failures += 1
        print(f'FAIL the studio\'s {layer}:\n{r.stderr}')

print(f'{len(CASES) + 3 - failures} passed, {failures} failed')
sys.exit(1 if failures else 0)

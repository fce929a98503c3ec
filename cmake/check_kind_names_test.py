#!/usr/bin/env python3
"""The kind-name check passes an allowed tree and fails on a planted name or a stale allowance."""
import os
import subprocess
import sys
import tempfile

check = sys.argv[1]

TREE = {
    'features/mind_map/mind_map_kind.cpp': 'QString k = "mindMap"; MindMapEditor e;\n',
    'app/registered_features.cpp': 'registerMindMap(r);\n',
    'features/workspace/tree/rows.cpp': '// a mindMap named in a comment only\nint rows;\n',
    'features/dashboard/figures.cpp': 'tc::MindMap map;\n',
    # The rail's tool of that name is not the timeline kind; the kind's stored name is.
    'features/workspace/keys.cpp': 'return railTool("timeline");\n',
    'features/workspace/tabs.cpp': 'return QStringLiteral("timeline");\n',
    # Nor is the icon font's glyph of that name.
    'features/plot/kind.cpp': 'k.links.icon = k.links.pickerIcon = QStringLiteral("timeline");\n',
    # In the host a kind is seen inside a longer name too, before or after another word …
    'core/registry/open_commands.h': 'inline constexpr Command<void()> openWorldNodeTab{"x"};\n',
    'features/workspace/tab.h': 'std::optional<QString> worldNodeType_;\n',
    # … but not in a text (a stored operation name), nor a plain word inside a name, nor outside it.
    'core/local/replay.cpp': 'entry("y1", "updateMindMap"); int closingNote = 0; QCoroTask<void> t;\n',
    'features/palette/actions.cpp': 'void createWorldNodeTab();\n',
    # A plain English word in a label, or a JSON key, is not the kind …
    'features/boards/toolbar.cpp': 'tool("Add Note"); hint("Ask about your plot"); art.metadata["note"] = s; '
                                   'R"({"note":"rain"})"; int plotGrid; tc::PlotGridView v;\n',
    # … while its stored name and its class in code are.
    'features/boards/links.cpp': 'kinds{"note"}; int n;\n',
    'features/boards/picker.cpp': 'tc::Note n; PlotActions::load();\n',
    # A blog's sample title and a quest's icon are the plain words, not the note and task kinds.
    'features/social/blog.cpp': 'hint("e.g. Notes from the Writing Desk"); icons = {{"task", "task_alt"}};\n',
}


def run(root, allowed):
    path = os.path.join(root, 'allowed.txt')
    with open(path, 'w') as f:
        f.write(allowed)
    return subprocess.run([sys.executable, check, os.path.join(root, 'studio'), '--check', path],
                          capture_output=True, text=True)


failures = []
with tempfile.TemporaryDirectory() as root:
    for rel, text in TREE.items():
        path = os.path.join(root, 'studio', rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)
    inside = ('worldNode core/registry/open_commands.h\nworldNode features/workspace/tab.h\n'
              'note features/boards/links.cpp\nnote features/boards/picker.cpp\nplot features/boards/picker.cpp\n')
    cases = [
        ('allowed', 'mindMap features/dashboard/figures.cpp\ntimeline features/workspace/tabs.cpp\n' + inside, 0, ''),
        ('inside a longer name', 'mindMap features/dashboard/figures.cpp\ntimeline features/workspace/tabs.cpp\n'
         'worldNode features/workspace/tab.h\n', 1, 'core/registry/open_commands.h names the kind worldNode'),
        ('at the start of a longer name', 'mindMap features/dashboard/figures.cpp\n'
         'timeline features/workspace/tabs.cpp\nworldNode core/registry/open_commands.h\n', 1,
         'features/workspace/tab.h names the kind worldNode'),
        ('planted', 'timeline features/workspace/tabs.cpp\n' + inside, 1, 'features/dashboard/figures.cpp names the kind mindMap'),
        ('kind, not the tool', 'mindMap features/dashboard/figures.cpp\n' + inside, 1,
         'features/workspace/tabs.cpp names the kind timeline'),
        ('stored name, not a word', 'mindMap features/dashboard/figures.cpp\ntimeline features/workspace/tabs.cpp\n'
         + inside.replace('note features/boards/links.cpp\n', ''), 1, 'features/boards/links.cpp names the kind note'),
        ('class in code', 'mindMap features/dashboard/figures.cpp\ntimeline features/workspace/tabs.cpp\n'
         + inside.replace('plot features/boards/picker.cpp\n', ''), 1, 'features/boards/picker.cpp names the kind plot'),
        ('stale', 'mindMap features/dashboard/figures.cpp\ntimeline features/workspace/tabs.cpp\n' + inside +
         'mindMap features/workspace/tree/rows.cpp\n', 1,
         'features/workspace/tree/rows.cpp no longer names the kind mindMap'),
    ]
    for name, allowed, rc, message in cases:
        r = run(root, allowed)
        if r.returncode != rc or message not in r.stderr:
            failures.append(f'{name}: rc {r.returncode}, stderr {r.stderr!r}')
    written = os.path.join(root, 'written.txt')
    subprocess.run([sys.executable, check, os.path.join(root, 'studio'), '--write', written], check=True)
    if run(root, open(written).read()).returncode != 0:
        failures.append('a written list does not pass')

for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)

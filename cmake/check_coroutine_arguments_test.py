#!/usr/bin/env python3
"""The coroutine-argument check flags by-value captures inside co_await and passes the tree."""
import os
import subprocess
import sys
import tempfile

check, folders = sys.argv[1], sys.argv[2:]

# (source, rejected)
CASES = [
    ('co_await run(dialog, [book]() -> Task<void> { co_return; });', True),
    ('co_await run(dialog, [&scope, book]() { return go(scope, book); });', True),
    ('co_await confirm(title, text,\n    [close, id = node.id]() mutable -> Task<void> { co_return; });', True),
    ('co_await run(dialog, [=] { return 1; });', True),
    ('co_await run([&] { return step(); });', False),
    ('co_await run([this, &scope] { return step(scope); });', False),
    ('co_await run([] { return 1; });', False),
    ('const auto write = [book]() { return save(book); };\nco_await run(dialog, write);', False),
    ('co_await list[index];', False),
    ('// co_await run([book] { });\n', False),
    ('co_await fetch(items[0], [&ref = state] { return ref; });', False),
    ('co_await create(cat, node.kind == Kind::folder ? node.id : QString());', True),
    ('co_await create(flag ? QString(a) : b, 1);', True),
    ('co_await pick(this, start ? start_ : end_, first());', False),
    ('co_await call(entry == A::folder ? H::newFolder : H::newNode, r);', False),
    ('const QString folder = isFolder ? node.id : QString();\nco_await create(cat, folder);', False),
    ('co_await show(parent, QStringLiteral("Done? ") + name);', False),
]

failures = 0
with tempfile.TemporaryDirectory() as folder:
    for i, (source, rejected) in enumerate(CASES):
        path = os.path.join(folder, f'case{i}.cpp')
        with open(path, 'w') as f:
            f.write('void f() {\n' + source + '\n}\n')
        result = subprocess.run([sys.executable, check, folder], capture_output=True, text=True)
        os.remove(path)
        if (result.returncode != 0) != rejected:
            print(f'case {i}: expected {"rejected" if rejected else "accepted"}: {source!r}\n{result.stdout}')
            failures += 1

result = subprocess.run([sys.executable, check] + folders, capture_output=True, text=True)
if result.returncode != 0:
    print('the tree has places the check rejects:\n' + result.stdout)
    failures += 1

sys.exit(1 if failures else 0)
